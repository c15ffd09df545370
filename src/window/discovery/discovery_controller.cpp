/*
 * Adapts the main window's widgets to the IDiscoveryView calls that TPlayerDiscovery makes: the
 * player combo box, the PlayerList, the tag of the pad's switch button, and a Yes/No confirmation
 * that tests can replace.
 */
#include "discovery_controller.h"

#include "control_pad.h"
#include "pad_button.h"
#include "player_list.h"
#include "tag.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

DiscoveryController::DiscoveryController(QWidget* dialogParent, PlayerList& players, ControlPad* pad,
                                         QComboBox* playerList, QObject* parent)
    : QObject(parent),
      m_dialogParent(dialogParent),
      m_players(players),
      m_pad(pad),
      m_playerList(playerList),
      m_discovery(*this) {}

QMessageBox::StandardButton DiscoveryController::askUser(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, u"Confirm"_s, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(u"DiscoveryConfirmation"_s);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool DiscoveryController::confirmScan(const QString& text) {
    // A confirmation given through setConfirmation takes the place of the real dialog. Any answer
    // other than Yes counts as a refusal.
    const QMessageBox::StandardButton answer = m_confirmation ? m_confirmation(text) : askUser(m_dialogParent, text);
    return answer == QMessageBox::Yes;
}

void DiscoveryController::clearPlayers() { m_playerList->clear(); }

void DiscoveryController::Add_Player() { m_players.Add_Player(); }

void DiscoveryController::Change_Players(int index) { m_players.Change_Players(index); }

// Discovery reads and writes the tag of the pad's scGPB_Switch through these two methods.
int DiscoveryController::padSwitchTag() const { return tagOf(m_pad->scGPB_Switch); }

void DiscoveryController::setPadSwitchTag(int tag) { setTag(m_pad->scGPB_Switch, tag); }

void DiscoveryController::Refresh_Swith() { m_players.Refresh_Swith(); }
