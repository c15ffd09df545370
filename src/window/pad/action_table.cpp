/*
 * Holds the static data behind the window's actions: one row per action, keys added to some of
 * them, which actions show a pad button held, the order those buttons are released, and the action
 * sets the window switches together. Every list refers to actions and pad buttons by object name,
 * so a name used here must be a row's name or a control-pad button's name. The accessors return
 * the arrays as spans in table order. Hint_Text trims an action's hint for the status bar.
 */
#include "action_table.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

using H = TActionHandler;

// Combined value 0, which createActions reads as "no shortcut".
constexpr QKeyCombination kNone = QKeyCombination::fromCombined(0);

// clang-format off
const TActionRow kRows[] = {
    {u"A_Play", u"Play", u"Play", u"P", Qt::Key_P, u"5040", 0, 0, H::A_0AExecute, u"scB_Play"},
    {u"A_Stop_Schedule", u"Stop", u"Play", u"", kNone, u"5050", 0, 0, H::A_0AExecute, u""},
    {u"A_Stop", u"Stop", u"Play", u"S", Qt::Key_S, u"5050", 0, 0, H::A_0AExecute, u"scB_Stop"},
    {u"A_Slow", u"Slow", u"Play", u"L", Qt::Key_L, u"5060", 0, 0, H::A_0AExecute, u"scB_Slow"},
    {u"A_Pause", u"Pause", u"Play", u"Space", Qt::Key_Space, u"5070", 0, 0, H::A_0AExecute, u"scB_Pause"},
    {u"A_Rew", u"Rew", u"Play", u"Shift+PgUp", Qt::SHIFT | Qt::Key_PageUp, u"5080", 0, 0, H::A_0AExecute, u"scB_Rew"},
    {u"A_Fwd", u"Fwd", u"Play", u"Shift+PgDn", Qt::SHIFT | Qt::Key_PageDown, u"5090", 0, 0, H::A_0AExecute, u"scB_Fwd"},
    {u"A_Prev", u"Prev", u"Play", u"Ctrl+PgUp", Qt::CTRL | Qt::Key_PageUp, u"5010", 0, 0, H::A_0AExecute, u"scB_Prev"},
    {u"A_Next", u"Next", u"Play", u"Ctrl+PgDn", Qt::CTRL | Qt::Key_PageDown, u"5020", 0, 0, H::A_0AExecute, u"scB_Next"},
    {u"A_Minus_10", u"-10", u"Play", u"Ctrl+Left (-10)", Qt::CTRL | Qt::Key_Left, u"", -10, -10, H::A_Minus_10Execute, u"scB_m_10"},
    {u"A_Plus_10", u"+10", u"Play", u"Ctrl+Right (+10)", Qt::CTRL | Qt::Key_Right, u"", 10, 10, H::A_Minus_10Execute, u"scB_p_10"},
    {u"A_Record", u"Record", u"Play", u"F12", Qt::Key_F12, u"5030", 0, 0, H::A_0AExecute, u"scB_Record"},
    {u"A_Eject", u"Eject", u"Service", u"F10", Qt::Key_F10, u"EF10BF00", 0, 0, H::A_0Execute, u"scB_Eject"},
    {u"A_Mode", u"Mode", u"Service", u"F11", Qt::Key_F11, u"1040", 0, 0, H::A_0AExecute, u"scB_Mode"},
    {u"A_Power", u"Power", u"Service", u"", kNone, u"1000", 0, 0, H::A_PowerExecute, u"scB_Power"},
    {u"A_Up", u"Up", u"Move", u"Up", Qt::Key_Up, u"4030", 0, 0, H::A_0AExecute, u"scB_Up"},
    {u"A_Down", u"Down", u"Move", u"Down", Qt::Key_Down, u"4060", 0, 0, H::A_0AExecute, u"scB_Down"},
    {u"A_Left", u"Left", u"Move", u"Left", Qt::Key_Left, u"4040", 0, 0, H::A_0AExecute, u"scB_Left"},
    {u"A_Right", u"Right", u"Move", u"Right", Qt::Key_Right, u"4050", 0, 0, H::A_0AExecute, u"scB_Right"},
    {u"A_Return", u"Return", u"Move", u"Esc", Qt::Key_Escape, u"7090", 0, 0, H::A_0AExecute, u"scB_Return"},
    {u"A_PageUp", u"P+", u"Move", u"Page Up", Qt::Key_PageUp, u"4010", 0, 0, H::A_0AExecute, u"scB_vol_p"},
    {u"A_PageDown", u"P-", u"Move", u"Page Down", Qt::Key_PageDown, u"4020", 0, 0, H::A_0AExecute, u"scB_vol_m"},
    {u"A_Pop_Menu", u"Pop Menu", u"Control", u"F4", Qt::Key_F4, u"7070", 0, 0, H::A_0AExecute, u"scB_PopMenu"},
    {u"A_Home", u"Home", u"Control", u"F5", Qt::Key_F5, u"7050", 0, 0, H::A_0AExecute, u"scB_Home"},
    {u"A_Setup", u"   Setup ", u"Service", u"F8", Qt::Key_F8, u"7040", 0, 0, H::A_0AExecute, u"scB_Setup"},
    {u"A_Info", u"Info", u"Control", u"I", Qt::Key_I, u"7100", 0, 0, H::A_0AExecute, u"scB_Info"},
    {u"A_Enter", u"Enter", u"Control", u"Enter", Qt::Key_Return, u"7060", 0, 0, H::A_0AExecute, u"scB_Enter"},
    {u"A_Status", u"Status", u"Control", u"Shift+Ctrl+S", Qt::SHIFT | Qt::CTRL | Qt::Key_S, u"cmd=status", 0, 0, H::A_StatusExecute, u""},
    {u"A_Status_Play", u"Status_Play", u"Control", u"Shift+Ctrl+P", Qt::SHIFT | Qt::CTRL | Qt::Key_P, u"", 0, 0, H::A_Status_PlayExecute, u""},
    {u"A_A", u"A", u"Control", u"", kNone, u"8010", 0, 0, H::A_0AExecute, u"scB_A"},
    {u"A_B", u"B", u"Control", u"", kNone, u"8020", 0, 0, H::A_0AExecute, u"scB_B"},
    {u"A_C", u"C", u"Control", u"", kNone, u"8030", 0, 0, H::A_0AExecute, u"scB_C"},
    {u"A_D", u"D", u"Control", u"", kNone, u"8040", 0, 0, H::A_0AExecute, u"scB_D"},
    {u"A_Question", u"?", u"Move", u"", kNone, u"7030", 0, 0, H::A_0AExecute, u"scB_Q"},
    {u"A_Zoom", u"Zoom", u"Move", u"", kNone, u"7130", 0, 0, H::A_0AExecute, u"scB_Zoom"},
    {u"A_Pos", u"A_Pos", u"Move", u"", kNone, u"", 0, 0, H::None, u""},
    {u"A_Audio", u"Audio", u"Setup", u"", kNone, u"7160", 0, 0, H::A_0AExecute, u"scB_Audio"},
    {u"A_Subtitle", u"Subtitle", u"Setup", u"", kNone, u"7150", 0, 0, H::A_0AExecute, u"scB_Subtitle"},
    {u"A_Cancel", u"Cancel", u"Control", u"Key.Cancel", kNone, u"", 0, 0, H::None, u""},
    {u"A_Select", u"Select", u"Number", u"Ins", Qt::Key_Insert, u"3010", 0, 0, H::A_0AExecute, u"scB_N_Select"},
    {u"A_Clear", u"Clear", u"Number", u"BkSp", Qt::Key_Backspace, u"7140", 0, 0, H::A_0AExecute, u"scB_N_Clear"},
    {u"A_0", u"0 _", u"Number", u"", Qt::Key_0, u"3000", 0, 0, H::A_1Execute, u"scB_N_0"},
    {u"A_1", u"1 .:/", u"Number", u"", Qt::Key_1, u"3001", 1, 0, H::A_1Execute, u"scB_N_1"},
    {u"A_2", u"2 abc", u"Number", u"", Qt::Key_2, u"3002", 2, 0, H::A_1Execute, u"scB_N_2"},
    {u"A_3", u"3 def", u"Number", u"", Qt::Key_3, u"3003", 3, 0, H::A_1Execute, u"scB_N_3"},
    {u"A_4", u"4 ghi", u"Number", u"", Qt::Key_4, u"3004", 4, 0, H::A_1Execute, u"scB_N_4"},
    {u"A_5", u"5 jkl", u"Number", u"", Qt::Key_5, u"3005", 5, 0, H::A_1Execute, u"scB_N_5"},
    {u"A_6", u"6 mno", u"Number", u"", Qt::Key_6, u"3006", 6, 0, H::A_1Execute, u"scB_N_6"},
    {u"A_7", u"7 pqrs", u"Number", u"", Qt::Key_7, u"3007", 7, 0, H::A_1Execute, u"scB_N_7"},
    {u"A_8", u"8 tuv", u"Number", u"", Qt::Key_8, u"3008", 8, 0, H::A_1Execute, u"scB_N_8"},
    {u"A_9", u"9 wxyz", u"Number", u"", Qt::Key_9, u"3009", 9, 0, H::A_1Execute, u"scB_N_9"},
    {u"A_P1", u"Player 1", u"Players", u"Ctrl+1", Qt::CTRL | Qt::Key_1, u"", 0, 0, H::A_P1Execute, u""},
    {u"A_P2", u"Player 2", u"Players", u"Ctrl+2", Qt::CTRL | Qt::Key_2, u"", 0, 1, H::A_P1Execute, u""},
    {u"A_P3", u"Player 3", u"Players", u"Ctrl+3", Qt::CTRL | Qt::Key_3, u"", 0, 2, H::A_P1Execute, u""},
    {u"A_P4", u"Player 4", u"Players", u"Ctrl+4", Qt::CTRL | Qt::Key_4, u"", 0, 3, H::A_P1Execute, u""},
    {u"A_P5", u"Player 5", u"Players", u"Ctrl+5", Qt::CTRL | Qt::Key_5, u"", 0, 4, H::A_P1Execute, u""},
    {u"A_Rotate", u"Angle/Rotate", u"Setup", u"", kNone, u"7110", 0, 0, H::A_0AExecute, u"scB_AR"},
    {u"A_Shuffle", u"Shuffle/Pip", u"Setup", u"", kNone, u"B847BF00", 0, 0, H::A_0Execute, u""},
    {u"A_URL_2_big_v1", u"URL/2nd audio", u"Setup", u"", kNone, u"FC03BF00", 0, 0, H::A_0Execute, u""},
    {u"A_Url_big_v2", u"Url", u"Setup", u"", kNone, u"9D62BF00", 0, 0, H::A_0Execute, u"scB_Url"},
    {u"A_Black_Screen", u"Screen", u"Setup", u"Black/Main Screen (Ctrl+B)", Qt::CTRL | Qt::Key_B, u"", 0, 0, H::A_Black_ScreenExecute, u"scB_Screen_B_M"},
    {u"A_Edit_Text", u"Edit", u"Text", u"Edit Text (F2)", Qt::Key_F2, u"", 0, 0, H::A_Edit_TextExecute, u"scGPB_Text_Edit"},
    {u"A_Enter_Text", u"Ok", u"Text", u"Enter Text", kNone, u"", 0, 0, H::A_Enter_TextExecute, u"scGPB_Text_Ok"},
    {u"A_Esc_Text", u"Esc", u"Text", u"", kNone, u"", 0, 0, H::A_Esc_TextExecute, u"scGPB_Text_Cancel"},
    {u"A_Mute", u"Mute", u"Sound", u"", kNone, u"6030", 0, 0, H::A_0AExecute, u"scB_Mute"},
    {u"A_Mute_M", u"Mute", u"Sound", u"M", Qt::Key_M, u"6030", 0, 0, H::A_0AExecute, u""},
    {u"A_V_Up", u"V+", u"Sound", u"+", kNone, u"6010", 0, 0, H::A_0AExecute, u"scB_V_Up"},
    {u"A_V_Down", u"V-", u"Sound", u"-", kNone, u"6020", 0, 0, H::A_0AExecute, u"scB_V_Down"},
    {u"A_V_PLUS", u"V+", u"Sound", u"", kNone, u"6010", 0, 0, H::A_0AExecute, u""},
    {u"A_V_MINUS", u"V-", u"Sound", u"", kNone, u"6020", 0, 0, H::A_0AExecute, u""},
    {u"A_Number_V_Up", u"V+", u"Sound", u"", kNone, u"6010", 0, 0, H::A_0AExecute, u""},
    {u"A_Number_V_Down", u"V-", u"Sound", u"", kNone, u"6020", 0, 0, H::A_0AExecute, u""},
    {u"A_Vol_10", u"Volume 10%", u"Sound", u"", Qt::ALT | Qt::Key_1, u"10", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_20", u"Volume 20%", u"Sound", u"", Qt::ALT | Qt::Key_2, u"20", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_30", u"Volume 30%", u"Sound", u"", Qt::ALT | Qt::Key_3, u"30", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_40", u"Volume 40%", u"Sound", u"", Qt::ALT | Qt::Key_4, u"40", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_50", u"Volume 50%", u"Sound", u"", Qt::ALT | Qt::Key_5, u"50", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_60", u"Volume 60%", u"Sound", u"", Qt::ALT | Qt::Key_6, u"60", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_70", u"Volume 70%", u"Sound", u"", Qt::ALT | Qt::Key_7, u"70", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_80", u"Volume 80%", u"Sound", u"", Qt::ALT | Qt::Key_8, u"80", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_90", u"Volume 90%", u"Sound", u"", Qt::ALT | Qt::Key_9, u"90", 0, 0, H::A_Vol_10Execute, u""},
    {u"A_Vol_100", u"Volume 100%", u"Sound", u"", Qt::ALT | Qt::Key_0, u"100", 0, 0, H::A_Vol_10Execute, u""},
};
// clang-format on

// The plus key of the main block is "=" on some layouts and "+" on others.
const TActionKey kShowShortcuts[] = {
    {u"A_V_Up", Qt::Key_VolumeUp},
    {u"A_V_Down", Qt::Key_VolumeDown},
    {u"A_Mute", Qt::Key_VolumeMute},
    {u"A_V_MINUS", Qt::Key_Minus},
    {u"A_V_PLUS", Qt::Key_Equal},
    {u"A_V_PLUS", Qt::Key_Plus},
    {u"A_Number_V_Up", Qt::KeypadModifier | Qt::Key_Plus},
    {u"A_Number_V_Down", Qt::KeypadModifier | Qt::Key_Minus},
};

// Applied by createActions right after the rows. Qt reports the keypad's Enter as Key_Enter with
// KeypadModifier, which the row's Return key alone does not match.
const TActionKey kExtraShortcuts[] = {
    {u"A_Enter", Qt::KeypadModifier | Qt::Key_Enter},
};

// Each entry needs both a row action and a pad button of that name. Actions that share a button
// share one held state: while A_V_Down's burst runs, A_V_MINUS finds scB_V_Down at tag 1 and sends
// nothing until the burst ends.
const TPressButton kPressButtons[] = {
    {u"A_Play", u"scB_Play"},
    {u"A_Stop", u"scB_Stop"},
    {u"A_Pause", u"scB_Pause"},
    {u"A_Prev", u"scB_Prev"},
    {u"A_Next", u"scB_Next"},
    {u"A_Right", u"scB_Right"},
    {u"A_Left", u"scB_Left"},
    {u"A_Down", u"scB_Down"},
    {u"A_Up", u"scB_Up"},
    {u"A_Enter", u"scB_Enter"},
    {u"A_Return", u"scB_Return"},
    {u"A_Rew", u"scB_Rew"},
    {u"A_Fwd", u"scB_Fwd"},
    {u"A_Pop_Menu", u"scB_PopMenu"},
    {u"A_V_Down", u"scB_V_Down"},
    {u"A_V_MINUS", u"scB_V_Down"},
    {u"A_Number_V_Down", u"scB_V_Down"},
    {u"A_V_Up", u"scB_V_Up"},
    {u"A_V_PLUS", u"scB_V_Up"},
    {u"A_Number_V_Up", u"scB_V_Up"},
    {u"A_Mute", u"scB_Mute"},
    {u"A_Mute_M", u"scB_Mute"},
    {u"A_Info", u"scB_Info"},
    {u"A_Record", u"scB_Record"},
    {u"A_PageUp", u"scB_vol_p"},
    {u"A_PageDown", u"scB_vol_m"},
    {u"A_Select", u"scB_N_Select"},
    {u"A_A", u"scB_A"},
    {u"A_B", u"scB_B"},
    {u"A_C", u"scB_C"},
    {u"A_D", u"scB_D"},
    {u"A_Mode", u"scB_Mode"},
    {u"A_Clear", u"scB_N_Clear"},
    {u"A_Home", u"scB_Home"},
    {u"A_Zoom", u"scB_Zoom"},
};

// Holds each of the thirty buttons of kPressButtons exactly once. A button left out would stay
// drawn held after its burst, and its actions would not send again.
const char16_t* const kReleaseOrder[] = {
    u"scB_Play",    u"scB_Stop",     u"scB_Pause",   u"scB_Prev",  u"scB_Next", u"scB_Down",
    u"scB_Up",      u"scB_Left",     u"scB_Right",   u"scB_Enter", u"scB_Rew",  u"scB_Fwd",
    u"scB_PopMenu", u"scB_V_Down",   u"scB_V_Up",    u"scB_Mute",  u"scB_Info", u"scB_vol_p",
    u"scB_vol_m",   u"scB_N_Select", u"scB_Return",  u"scB_A",     u"scB_B",    u"scB_C",
    u"scB_D",       u"scB_Mode",     u"scB_N_Clear", u"scB_Home",  u"scB_Zoom", u"scB_Record",
};

// Enable_Action walks this list in order. Because A_Edit_Text is here, its scGPB_Text_Edit button
// is switched along with the keys.
const char16_t* const kKeyboardActions[] = {
    u"A_Edit_Text", u"A_Up",       u"A_Down",        u"A_Left",
    u"A_Right",     u"A_Return",   u"A_Enter",       u"A_Info",
    u"A_Clear",     u"A_Select",   u"A_0",           u"A_1",
    u"A_2",         u"A_3",        u"A_4",           u"A_5",
    u"A_6",         u"A_7",        u"A_8",           u"A_9",
    u"A_Play",      u"A_Stop",     u"A_Slow",        u"A_Pause",
    u"A_V_Up",      u"A_V_Down",   u"A_V_PLUS",      u"A_V_MINUS",
    u"A_Mute",      u"A_Mute_M",   u"A_Number_V_Up", u"A_Number_V_Down",
    u"A_PageUp",    u"A_PageDown",
};

// All twelve names are also in kPressButtons and kKeyboardActions.
const char16_t* const kRepeatingActions[] = {
    u"A_Up",   u"A_Down",   u"A_Left",   u"A_Right",   u"A_PageUp",      u"A_PageDown",
    u"A_V_Up", u"A_V_Down", u"A_V_PLUS", u"A_V_MINUS", u"A_Number_V_Up", u"A_Number_V_Down",
};

// These pin the counts the header's comments state, so adding a row or name without updating them
// stops the build.
static_assert(std::size(kRows) == 82);
static_assert(std::size(kReleaseOrder) == 30);
static_assert(std::size(kKeyboardActions) == 34);

}  // namespace

// Rows come out in table order, which is the order createActions creates them. For example, A_P3's
// help context 2 reaches Change_Players(2).
std::span<const TActionRow> Action_Rows() { return kRows; }

// Read by addShowShortcuts, not by createActions. A_V_PLUS gets both Equal and Plus.
std::span<const TActionKey> Show_Shortcuts() { return kShowShortcuts; }

std::span<const TActionKey> Extra_Shortcuts() { return kExtraShortcuts; }

// Several actions map to the same button here, so a lookup by button is not unique.
std::span<const TPressButton> Press_Buttons() { return kPressButtons; }

std::span<const char16_t* const> Release_Order() { return kReleaseOrder; }

std::span<const char16_t* const> Repeating_Actions() { return kRepeatingActions; }

// The set Enable_Action switches together.
std::span<const char16_t* const> Keyboard_Actions() { return kKeyboardActions; }

// For example, "Key.PowerOn.Poweroff" loses "Key." and then reads "Power", and "Key.Cancel"
// becomes "Cancel".
QString Hint_Text(const QString& hint) {
    // Only the first bar splits the hint. With no bar the whole hint is used; a bar at the end
    // leaves empty text.
    const qsizetype bar = hint.indexOf(u'|');
    QString text = bar < 0 ? hint : hint.sliced(bar + 1);
    // Each removal drops every occurrence, case-sensitively, and the steps run in order: the Power
    // replace sees text already without "Key.", and "Media" goes last.
    text.remove(u"Key."_s);
    text.remove(u"UserDefine_"_s);
    text.remove(u"Number_"_s);
    text.replace(u"PowerOn.Poweroff"_s, u"Power"_s);
    text.remove(u"Media"_s);
    return text;
}
