/*
 * Builds the About panel's help text as a list of lines: facts about the running program, fixed
 * instructions, a keyboard section drawn from the window's actions, fixed joystick and checkbox
 * tables, the press count and the desktop, screen and form sizes. Labels are padded with dots to a
 * fixed width by Padded_Label, so the texts after them line up in a monospace font. Keyboard_Lines
 * turns each action's first shortcut into text through Shortcut_Text and keyName, and starts an
 * upper-case heading whenever the action's "Category" property changes.
 */
#include "about_text.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

// The filler that Padded_Label appends after a label, then cuts to the width; it also supplies the
// gap between the size numbers.
const QString kDots = u":............................"_s;

// The joystick lines and the switch lines: label and text.
struct Line {
    const char16_t* label;
    const char16_t* text;
};

const Line kJoystickButtons[] = {
    {u"  Select", u"Select - Button [7]"},
    {u"  Play", u"Start - Button [8]"},
    {u"  Enter", u"Cross - Button [1]"},
    {u"  Return", u"Circle - Button [2]"},
    {u"  PopUp", u"Triangle - Button [4]"},
    {u"  INFO", u"Square - Button [3]"},
    {u"  MODE", u""},
    {u"  CLEAR", u""},
    {u"  TOP MENU", u""},
    {u"  ZOOM", u""},
};

const Line kJoystickColours[] = {
    {u"  A", u"L1 - Button [5]"},
    {u"  B", u"P1 - Button [6]"},
    {u"  C", u"L2"},
    {u"  D", u"P2"},
};

const Line kJoystickSticks[] = {
    {u"  P+", u"Left Stick Up"},
    {u"  P-", u"Left Stick Down"},
    {u"  V+", u"Right Stick Up"},
    {u"  V-", u"Right Stick Down"},
    {u"  Cross", u"joystick cross (stick 0, stick 90, stick 180, stick 270)."},
};

// Three groups, each followed by a blank line. The last group has only two switches, and its null
// entry is skipped by addLines.
const Line kSwitches[3][3] = {
    {{u"  Mini Control", u"On/Off - Min size the Main Form."},
     {u"  Popup Menu", u"Add/Remove the item \"Play with QARN VIXU\" to the Popup Menu of the file manager."},
     {u"  Play&open", u"On/Off - Open Main Form from \"Play with QARN VIXU\"."}},
    {{u"  On Top", u"On/Off - On Top for the Main Form.."},
     {u"  Glue", u"On/Off - Forms Main, Library, Cover and Log keep together."},
     {u"  Random", u"On/Off - When playing a folder, the playlist is randomly generated."}},
    {{u"  Log", u"Show/Hide the Form Log."}, {u"  Joystick", u"Turn on/off joystick control"}, {nullptr, nullptr}},
};

// The padded width of the keyboard and joystick lines, and of the switch
// lines and the press counter.
constexpr int kWide = 33;
constexpr int kNarrow = 18;

// Each line is its label padded or cut to `width`, then its text. An empty text still gives a line
// of label and dots, as the joystick buttons without a mapping show.
template <std::size_t N>
void addLines(QStringList& out, const Line (&lines)[N], int width) {
    for (const Line& line : lines) {
        if (line.label != nullptr) {
            out << Padded_Label(QString::fromUtf16(line.label), width) + QString::fromUtf16(line.text);
        }
    }
}

// Both Return and Enter give "Enter". The keypad flag is used only in the fallback branch, so
// keypad digits and arrows read the same as the main ones.
QString keyName(Qt::Key key, bool keypad) {
    switch (key) {
        case Qt::Key_Backspace:
            return u"BkSp"_s;
        case Qt::Key_Tab:
            return u"Tab"_s;
        case Qt::Key_Escape:
            return u"Esc"_s;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return u"Enter"_s;
        case Qt::Key_Space:
            return u"Space"_s;
        case Qt::Key_PageUp:
            return u"PgUp"_s;
        case Qt::Key_PageDown:
            return u"PgDn"_s;
        case Qt::Key_End:
            return u"End"_s;
        case Qt::Key_Home:
            return u"Home"_s;
        case Qt::Key_Left:
            return u"Left"_s;
        case Qt::Key_Up:
            return u"Up"_s;
        case Qt::Key_Right:
            return u"Right"_s;
        case Qt::Key_Down:
            return u"Down"_s;
        case Qt::Key_Insert:
            return u"Ins"_s;
        case Qt::Key_Delete:
            return u"Del"_s;
        case Qt::Key_VolumeMute:
            return u"Mute"_s;
        case Qt::Key_VolumeUp:
            return u"Volume+"_s;
        case Qt::Key_VolumeDown:
            return u"Volume-"_s;
        default:
            break;
    }
    // Qt's key codes for 0-9 and A-Z equal their ASCII codes, so the code itself gives the
    // character.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return QString(QChar(key));
    }
    // The F keys are consecutive codes, so Key_F5 gives "F" + (4 + 1) = "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return u"F"_s + QString::number(key - Qt::Key_F1 + 1);
    }
    // Any other key by the name the keyboard gives it; the keypad's keys
    // say so.
    const QString name = QKeySequence(key).toString(QKeySequence::NativeText);
    return keypad ? u"Num "_s + name : name;
}

}  // namespace

// For example, "Desktop" at width 17 becomes "Desktop:" followed by nine dots. A label longer than
// `n` is cut, and its colon is lost.
QString Padded_Label(const QString& label, int n) { return QString(label + kDots).left(n); }

QString Shortcut_Text(QKeyCombination key) {
    // No key, or an unknown one, gives an empty text, which Keyboard_Lines takes as no shortcut.
    if (key.key() == Qt::Key_unknown || key.toCombined() == 0) {
        return {};
    }
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    QString text;
    // The modifiers always come in the order Shift, Ctrl, Alt, whatever order was typed:
    // Ctrl+Shift+P reads "Shift+Ctrl+P".
    if (mods & Qt::ShiftModifier) {
        text += u"Shift+"_s;
    }
    if (mods & Qt::ControlModifier) {
        text += u"Ctrl+"_s;
    }
    if (mods & Qt::AltModifier) {
        text += u"Alt+"_s;
    }
    return text + keyName(key.key(), mods & Qt::KeypadModifier);
}

QStringList Keyboard_Lines(const QList<QAction*>& actions) {
    QStringList out;
    QString category;
    for (const QAction* action : actions) {
        const QKeySequence shortcut = action->shortcut();
        // Only the first key of a multi-key sequence is shown, and actions without a shortcut are
        // left out.
        const QString keyText = shortcut.isEmpty() ? QString() : Shortcut_Text(shortcut[0]).trimmed();
        if (keyText.isEmpty()) {
            continue;
        }
        const QString actionCategory = action->property("Category").toString().trimmed();
        // The actions are taken in the order given, not grouped. A category that is split by
        // another one gets its heading twice. Actions with an empty category that come before any
        // other get no heading, since `category` starts empty.
        if (actionCategory != category) {
            out << QString() << actionCategory.toUpper() + u':';
            category = actionCategory;
        }
        // The action's text is padded to kWide, the same width the joystick lines use, so their
        // key columns match.
        out << QString(u"  "_s + action->text().trimmed() + kDots).left(kWide) + keyText;
    }
    return out;
}

QStringList About_Lines(const TAboutFacts& facts, const QList<QAction*>& actions) {
    QStringList out;
    // The program facts come first, each ended by a blank line after the block.
    out << u"App: "_s + facts.caption + u" ["_s + facts.version + u']' << u"My IP: "_s + facts.ipLocal
        << u"User Name: "_s + facts.userName << QString();
    out << u"These control programs (QARN for Linux, DADID) for media players"_s
        << u" DUNE HD, ZAPPITI, ZIDDO (media remote control, media library)."_s << QString();
    out << u"[Install the program]"_s << u"  1. Get the QARN source folder;"_s
        << u"  2. Run scripts/run in it: it installs what is missing, builds and starts qarn;"_s
        << u"  3. Later, start build/src/app/qarn directly (or scripts/run again)."_s << QString();
    out << u"[First run]"_s << u"  1. Run qarn;"_s
        << u"  2. Add media players ([Settings] tab -> Button [+] to the right of the \"Players\" field)."_s
        << QString();
    out << u"[Popup Menu in the file manager]"_s << u"  1. Run qarn;"_s << u"  2. Enable the pop-up menu (checkbox);"_s
        << u"  3. Launch media files from the file manager to media players."_s << QString();
    out << u"[Entering the text into DUNE]"_s << u"  1. Place the DUNE cursor in the input field;"_s
        << u"  2. Press the Edit (or F2) QARN button;"_s << u"  3. Enter text by the QARN edit field;"_s
        << u"  4. Press button Enter;"_s << u"  4. The QARN will send the text to DUNE."_s << QString();
    out << u"[Random media playback]"_s << u"  1. Random media playback Turn on the QARN checkbox ([Settings] tab)."_s
        << QString();

    out << u"KEYBOARD:"_s << Keyboard_Lines(actions) << QString();

    out << u"[JOYSTICK (connected by cable)]"_s;
    addLines(out, kJoystickButtons, kWide);
    out << u"Colored letters from the remote control"_s;
    addLines(out, kJoystickColours, kWide);
    out << QString();
    addLines(out, kJoystickSticks, kWide);
    out << QString();

    out << u"CHECKBOX:"_s;
    for (const auto& group : kSwitches) {
        addLines(out, group, kNarrow);
        out << QString();
    }

    out << u"ADVANCED SETTINGS:"_s << u"To expand the search range for media players"_s
        << u"You need to add a couple of parameters to the qarn.ini group [Players]"_s << u" Example:"_s
        << u"[Players]"_s << u"IP_scan_begin=192.168.1.0"_s << u"IP_scan_end=192.168.1.200"_s << QString();

    // The counter is padded to kNarrow, like the switch lines above it.
    out << Padded_Label(u"Count press key"_s, kNarrow) + QString::number(facts.cntPress) << QString();

    // The values are joined by this five-character gap rather than padded, so the columns shift
    // with the number of digits in each value.
    const QString gap = kDots.left(5);
    out << Padded_Label(u"Desktop"_s, 17) + Padded_Label(u"Screen"_s, 11) + u"Form"_s;
    out << Padded_Label(u"  Height"_s, 10) + QString::number(facts.desktop.height()) + gap +
               QString::number(facts.screen.height()) + gap + QString::number(facts.form.height());
    out << Padded_Label(u"  Width"_s, 10) + QString::number(facts.desktop.width()) + gap +
               QString::number(facts.screen.width()) + gap + QString::number(facts.form.width());
    out << QString();
    return out;
}
