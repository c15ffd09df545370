// The player list on the Settings tab, the active player, and the number pad's
// two faces: digits, or the first ten player entries.

#include "main_control.h"

#include "control_pad.h"
#include "errors.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "pad_button.h"
#include "player_entry.h"
#include "settings.h"
#include "settings_tab.h"
#include "tag.h"
#include "win_restorer.h"

#include <QAction>
#include <QComboBox>
#include <QSlider>

using namespace Qt::StringLiterals;

namespace {

// In player mode button k shows list entry k-1; numberButton maps k to digit k % 10, so the tenth
// entry lands on the "0" button.
constexpr int kPadEntries = 10;

}  // namespace

// An out-of-range index, such as -1 from an emptied list, changes nothing about the player, but
// the choice is still saved and the pad refreshed.
void TF_Main_Control::Change_Players(int index) {
    Set_Module(u"Change_Players"_s, 0);
    QComboBox* players = m_settings->scCB_Player;
    if (index >= 0 && index < players->count()) {
        // The new player's identity is unknown until it answers.
        Main_Settings.s_Product_Id.clear();
        Main_Settings.s_Firmware.clear();
        Main_Settings.s_Model.clear();
        Main_Settings.n_Protocol_Version = 0;
        players->setCurrentIndex(index);
        Settings.s_ActivePlayer = players->itemText(index);
        Settings.n_TypePlayer = Type_Player(Settings.s_ActivePlayer);
        Set_Type_Player_Controls();
        Set_Caption();
        // An n_Key_Press of 2 becomes a 2000 ms poll interval once Set_Timer_Refresh reads it.
        Main_Settings.n_Key_Press = 2;
        sendCommand(action(u"A_Status"_s), 5);
    }
    savePlayerChoice();
    Refresh_Swith();
}

void TF_Main_Control::savePlayerChoice() {
    try {
        // A failed save is reported through ApplicationEventsException and does not escape into
        // the combo box's signal handler.
        WinRestorer->Save(&m_placement, kWhatSave, Settings);
    } catch (const std::exception& e) {
        ApplicationEventsException(&e);
    }
}

void TF_Main_Control::scCB_PlayerChange(int index) { Change_Players(index); }

// Selects the first entry as a default, then moves the selection to an exact, case-sensitive match
// of the saved name. A saved name that is not in the list is replaced by the first entry.
void TF_Main_Control::Select_Active_Player() {
    QComboBox* players = m_settings->scCB_Player;
    if (players->count() == 0) {
        return;
    }
    players->setCurrentIndex(0);
    const int found = players->findText(Settings.s_ActivePlayer, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        players->setCurrentIndex(found);
    }
    if (found < 0 && Settings.s_ActivePlayer.isEmpty()) {
        return;  // the first entry shows selected; the active player stays empty
    }
    Settings.s_ActivePlayer = players->currentText();
    Settings.n_TypePlayer = Type_Player(Settings.s_ActivePlayer);
    Set_Type_Player_Controls();
}

// Dune enables text entry and the volume slider, and Zidoo disables both; any other type leaves
// them as they are.
void TF_Main_Control::Set_Type_Player_Controls() {
    // A Zappiti player keeps what the player before it allowed.
    if (Settings.n_TypePlayer == pfDune || Settings.n_TypePlayer == pfZidoo) {
        const bool dune = Settings.n_TypePlayer == pfDune;
        action(u"A_Edit_Text"_s)->setEnabled(dune);
        m_pad->scTB_Volume->setEnabled(dune);
    }
}

// Walks the whole list, so an exact duplicate is found anywhere. Otherwise the entry goes before
// the first item greater than it, ignoring case: "beta" into "alpha", "Gamma" lands at 1. With no
// greater item it is appended.
void TF_Main_Control::Add_Player() {
    QComboBox* players = m_settings->scCB_Player;
    const QString& entry = Settings.s_ActivePlayer;
    int at = players->count();
    for (int i = 0; i < players->count(); ++i) {
        const QString item = players->itemText(i);
        if (item == entry) {
            return;
        }
        // The list stays sorted without regard to case.
        if (at == players->count() && item.compare(entry, Qt::CaseInsensitive) > 0) {
            at = i;
        }
    }
    players->insertItem(at, entry);
}

void TF_Main_Control::scGPB_SwitchClick() {
    PadButton* modeSwitch = m_pad->scGPB_Switch;
    // The tag is the mode: any non-zero value means the players face, and a click flips it to the
    // other value.
    setTag(modeSwitch, tagOf(modeSwitch) != 0 ? 0 : 1);
    Refresh_Swith();
}

PadButton* TF_Main_Control::numberButton(int k) const {
    return m_pad->button(u"scB_N_"_s + QString::number(k % kPadEntries));
}

void TF_Main_Control::Refresh_Swith() {
    Set_Module(u"Refresh_Swith"_s, 0);
    Add_Log(u"Refresh_Swith"_s);
    PadButton* modeSwitch = m_pad->scGPB_Switch;
    const QComboBox* players = m_settings->scCB_Player;
    if (tagOf(modeSwitch) != 0) {
        Settings.s_Show_Number = u"On"_s;
        // The switch's label names the other face, the one a click brings.
        modeSwitch->setText(u"Numbers"_s);  // offers the way back
        for (int k = 1; k <= kPadEntries; ++k) {
            // Buttons past the end of the list get an empty entry.
            const QString entry = k <= players->count() ? players->itemText(k - 1) : QString();
            setBTN_Player(numberButton(k), entry, Name_From_Player(entry));
        }
    } else {
        Settings.s_Show_Number = u"Off"_s;
        modeSwitch->setText(u"Players"_s);
        for (int k = 1; k <= kPadEntries; ++k) {
            // Buttons 1 to 9 take A_1 to A_9, and the tenth takes A_0.
            setBTN_Number(numberButton(k), action(u"A_"_s + QString::number(k % kPadEntries)));
        }
    }
}

void TF_Main_Control::setBTN_Number(PadButton* button, QAction* digit) {
    Set_Module(u"setBTN_Number"_s, 3427);
    button->setText(digit->text());
    QFont font = button->font();
    font.setBold(false);
    button->setFont(font);
}

void TF_Main_Control::setBTN_Player(PadButton* button, const QString& entry, const QString& name) {
    Set_Module(u"setBTN_Player"_s, 3440);
    // The active player's button is bold and bracketed, for example "[Name]".
    const bool active = entry == Settings.s_ActivePlayer;
    button->setText(active ? u'[' + name + u']' : name);
    QFont font = button->font();
    font.setBold(active);
    button->setFont(font);
}
