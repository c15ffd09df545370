#include "player_list.h"

#include "control_pad.h"
#include "errors.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "pad_button.h"
#include "pad_commands.h"
#include "player_entry.h"
#include "settings.h"
#include "tag.h"
#include "win_restorer.h"

#include <QAction>
#include <QComboBox>
#include <QSlider>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadEntries = 10;

}  // namespace

PlayerList::PlayerList(QComboBox* scCB_Player, ControlPad* pad, PadCommands* commands, IPlacedWindow* placement,
                       std::function<void()> setCaption, QObject* parent)
    : QObject(parent),
      m_players(scCB_Player),
      m_pad(pad),
      m_commands(commands),
      m_placement(placement),
      m_setCaption(std::move(setCaption)) {
    // Only a pick by the user changes the player; selecting from code does not.
    connect(m_players, &QComboBox::activated, this, &PlayerList::scCB_PlayerChange);
    connect(m_pad->scGPB_Switch, &PadButton::clicked, this, &PlayerList::scGPB_SwitchClick);
    connect(m_commands, &PadCommands::playerChosen, this, &PlayerList::Change_Players);
}

void PlayerList::load() {
    // A hand-edited list may have blanks around its "|": an entry is the text
    // between them, without those blanks, so that it still equals the active
    // player's entry.
    QStringList players;
    for (const QString& part : Settings.s_Players.split(u'|')) {
        if (const QString entry = part.trimmed(); !entry.isEmpty()) {
            players << entry;
        }
    }
    std::stable_sort(players.begin(), players.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_players->addItems(players);
}

void PlayerList::store() {
    Settings.s_ActivePlayer = m_players->currentIndex() >= 0 ? m_players->currentText() : QString();
    Settings.s_Players.clear();
    for (int i = 0; i < m_players->count(); ++i) {
        Settings.s_Players += m_players->itemText(i) + u'|';
    }
}

void PlayerList::Change_Players(int index) {
    Set_Module(u"Change_Players"_s, 0);
    if (index >= 0 && index < m_players->count()) {
        // The new player's identity is unknown until it answers.
        Main_Settings.s_Product_Id.clear();
        Main_Settings.s_Firmware.clear();
        Main_Settings.s_Model.clear();
        Main_Settings.n_Protocol_Version = 0;
        m_players->setCurrentIndex(index);
        Settings.s_ActivePlayer = m_players->itemText(index);
        Settings.n_TypePlayer = Type_Player(Settings.s_ActivePlayer);
        Set_Type_Player_Controls();
        m_setCaption();
        Q_EMIT activePlayerChanged();
        Main_Settings.n_Key_Press = 2;
        m_commands->sendCommand(m_commands->A_Status, cmStatus);
    }
    savePlayerChoice();
    Refresh_Swith();
}

void PlayerList::savePlayerChoice() {
    try {
        WinRestorer->Save(m_placement, kWhatSave, Settings);
    } catch (const std::exception& e) {
        ApplicationEventsException(&e);
    }
}

void PlayerList::scCB_PlayerChange(int index) { Change_Players(index); }

void PlayerList::Select_Active_Player() {
    selectSavedPlayer();
    // Named after the selection, so that the caption names the player the
    // commands go to, also when the saved one is not in the list.
    m_setCaption();
}

void PlayerList::selectSavedPlayer() {
    if (m_players->count() == 0) {
        return;
    }
    m_players->setCurrentIndex(0);
    const int found = m_players->findText(Settings.s_ActivePlayer, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        m_players->setCurrentIndex(found);
    }
    if (found < 0 && Settings.s_ActivePlayer.isEmpty()) {
        return;  // the first entry shows selected; the active player stays empty
    }
    Settings.s_ActivePlayer = m_players->currentText();
    Settings.n_TypePlayer = Type_Player(Settings.s_ActivePlayer);
    Set_Type_Player_Controls();
}

void PlayerList::Set_Type_Player_Controls() {
    // A Zappiti player keeps what the player before it allowed.
    if (Settings.n_TypePlayer == pfDune || Settings.n_TypePlayer == pfZidoo) {
        const bool dune = Settings.n_TypePlayer == pfDune;
        m_commands->setTextEntryAllowed(dune);
        m_pad->scTB_Volume->setEnabled(dune);
    }
}

void PlayerList::Add_Player() {
    const QString& entry = Settings.s_ActivePlayer;
    int at = m_players->count();
    for (int i = 0; i < m_players->count(); ++i) {
        const QString item = m_players->itemText(i);
        if (item == entry) {
            return;
        }
        // The list stays sorted without regard to case.
        if (at == m_players->count() && item.compare(entry, Qt::CaseInsensitive) > 0) {
            at = i;
        }
    }
    m_players->insertItem(at, entry);
}

void PlayerList::scGPB_SwitchClick() {
    PadButton* modeSwitch = m_pad->scGPB_Switch;
    setTag(modeSwitch, tagOf(modeSwitch) != 0 ? 0 : 1);
    Refresh_Swith();
}

PadButton* PlayerList::numberButton(int k) const {
    return m_pad->button(u"scB_N_"_s + QString::number(k % kPadEntries));
}

void PlayerList::Refresh_Swith() {
    Set_Module(u"Refresh_Swith"_s, 0);
    Add_Log(u"Refresh_Swith"_s);
    PadButton* modeSwitch = m_pad->scGPB_Switch;
    if (tagOf(modeSwitch) != 0) {
        Settings.s_Show_Number = u"On"_s;
        modeSwitch->setText(u"Numbers"_s);  // offers the way back
        for (int k = 1; k <= kPadEntries; ++k) {
            const QString entry = k <= m_players->count() ? m_players->itemText(k - 1) : QString();
            setBTN_Player(numberButton(k), entry, Name_From_Player(entry));
        }
    } else {
        Settings.s_Show_Number = u"Off"_s;
        modeSwitch->setText(u"Players"_s);
        for (int k = 1; k <= kPadEntries; ++k) {
            setBTN_Number(numberButton(k), m_commands->digit(k));
        }
    }
}

void PlayerList::setBTN_Number(PadButton* button, QAction* digit) {
    Set_Module(u"setBTN_Number"_s, 3427);
    button->setText(digit->text());
    button->setToolTip(digit->statusTip());
    QFont font = button->font();
    font.setBold(false);
    button->setFont(font);
}

void PlayerList::setBTN_Player(PadButton* button, const QString& entry, const QString& name) {
    Set_Module(u"setBTN_Player"_s, 3440);
    const bool active = entry == Settings.s_ActivePlayer;
    button->setText(active ? u'[' + name + u']' : name);
    // The key may cut a long name short; its tool tip holds the whole entry.
    button->setToolTip(entry);
    QFont font = button->font();
    font.setBold(active);
    button->setFont(font);
}
