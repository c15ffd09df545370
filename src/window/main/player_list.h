#pragma once

#include <QObject>

#include <functional>

class ControlPad;
class IPlacedWindow;
class PadButton;
class PadCommands;
class QAction;
class QComboBox;

// The player list on the Settings tab, the active player, and the number
// pad's two faces: digits, or the first ten player entries.
class PlayerList : public QObject {
    Q_OBJECT
public:
    // `setCaption` shows the active player in the window's caption;
    // `placement` is the window whose placement a change saves with the settings.
    PlayerList(QComboBox* scCB_Player, ControlPad* pad, PadCommands* commands, IPlacedWindow* placement,
               std::function<void()> setCaption, QObject* parent);

    // Fills the list from Settings.s_Players, sorted without regard to case;
    // blanks around an entry are not part of it.
    void load();
    // Writes the list and the active player back to Settings.
    void store();

    // Makes the player entry at `index` of the list the active player.
    void Change_Players(int index);
    // Adds Settings.s_ActivePlayer to the player list unless it is there.
    void Add_Player();
    // Selects the saved active player (the first entry when it is not in the
    // list) and names the result in the caption.
    void Select_Active_Player();
    void Set_Type_Player_Controls();
    void Refresh_Swith();
    void scCB_PlayerChange(int index);
    void scGPB_SwitchClick();

Q_SIGNALS:
    // Another entry became the active player; its status is asked for next.
    void activePlayerChanged();

private:
    void setBTN_Number(PadButton* button, QAction* digit);
    void setBTN_Player(PadButton* button, const QString& entry, const QString& name);
    PadButton* numberButton(int k) const;
    void savePlayerChoice();
    void selectSavedPlayer();

    QComboBox* m_players;
    ControlPad* m_pad;
    PadCommands* m_commands;
    IPlacedWindow* m_placement;
    std::function<void()> m_setCaption;
};
