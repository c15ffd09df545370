#pragma once

#include <QKeyCombination>
#include <QString>

#include <span>

// What an action does when it runs; the main window maps each to its handler.
enum class TActionHandler {
    None,
    A_0AExecute,
    A_0Execute,
    A_1Execute,
    A_PowerExecute,
    A_StatusExecute,
    A_Status_PlayExecute,
    A_P1Execute,
    A_Minus_10Execute,
    A_Vol_10Execute,
    A_Black_ScreenExecute,
    A_Edit_TextExecute,
    A_Enter_TextExecute,
    A_Esc_TextExecute,
};

// One action of the main window's action list.
struct TActionRow {
    const char16_t* name;
    const char16_t* caption;
    const char16_t* category;
    const char16_t* hint;
    QKeyCombination shortcut;  // empty: none (or one added when the window is first shown)
    const char16_t* helpKeyword;
    int tag;
    int helpContext;
    TActionHandler handler;
    const char16_t* boundControl;  // the pad button that runs it, or empty
};

// The 82 actions in list order (the About panel lists them in this order).
std::span<const TActionRow> Action_Rows();

// An action and a key it gets besides its row's shortcut.
struct TActionKey {
    const char16_t* action;
    QKeyCombination key;
};

// Keys given when the window is first shown: the media keys and the plus
// and minus keys of the main block and of the keypad.
std::span<const TActionKey> Show_Shortcuts();
// Further keys of the row's own shortcut: the keypad's Enter.
std::span<const TActionKey> Extra_Shortcuts();

// An action whose executions count as one press burst, and its pad button.
struct TPressButton {
    const char16_t* action;
    const char16_t* button;
};

// The actions that show a pad button pressed; every other pad command sends
// on each execution.
std::span<const TPressButton> Press_Buttons();
// The thirty pad buttons of the press bursts, in the order they are released.
std::span<const char16_t* const> Release_Order();
// The actions whose held key repeats the command: the arrows, Page Up and
// Down, and the volume keys. A held key of any other action sends once.
std::span<const char16_t* const> Repeating_Actions();
// The 34 keyboard-bound actions that the window switches with its focus and
// with the text panel, in the order they are switched.
std::span<const char16_t* const> Keyboard_Actions();

// The text the status bar's middle panel shows for a hint: its long part
// (after the first "|") without the player key prefixes.
QString Hint_Text(const QString& hint);
