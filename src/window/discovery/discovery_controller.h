#pragma once

#include "player_discovery.h"

#include <QMessageBox>
#include <QObject>

#include <functional>

class ControlPad;
class PlayerList;
class QComboBox;
class QWidget;

// The "+" button next to the player list: discovery acting on the main
// window's player list and number pad, with its Yes/No confirmation.
class DiscoveryController final : public QObject, public IDiscoveryView {
    Q_OBJECT

public:
    // `dialogParent` is the window the confirmation shows over.
    DiscoveryController(QWidget* dialogParent, PlayerList& players, ControlPad* pad, QComboBox* playerList,
                        QObject* parent);

    // OnClick of scGPB_Available_Players.
    void scGPB_Available_PlayersClick() { m_discovery.scGPB_Available_PlayersClick(); }
    TPlayerDiscovery& discovery() { return m_discovery; }

    // Asks the user with `text`; the button pressed. Tests answer instead.
    using Confirmation = std::function<QMessageBox::StandardButton(const QString& text)>;
    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }
    // The real question: a Yes/No message box over the main window.
    static QMessageBox::StandardButton askUser(QWidget* parent, const QString& text);

    bool confirmScan(const QString& text) override;
    void clearPlayers() override;
    void Add_Player() override;
    void Change_Players(int index) override;
    int padSwitchTag() const override;
    void setPadSwitchTag(int tag) override;
    void Refresh_Swith() override;

private:
    QWidget* m_dialogParent;
    PlayerList& m_players;
    ControlPad* m_pad;
    QComboBox* m_playerList;
    TPlayerDiscovery m_discovery;
    Confirmation m_confirmation;
};
