#pragma once

#include <QKeySequence>
#include <QList>
#include <QSize>
#include <QStringList>

class QAction;

// What the About text shows besides its fixed parts, read when it is built.
struct TAboutFacts {
    QString caption;   // the window's caption
    QString version;   // four numbers, or "------"
    QString ipLocal;   // the address the built-in server listens on
    QString userName;  // the login name, or empty
    int cntPress = 0;  // pad presses so far
    QSize desktop;     // all monitors together
    QSize screen;      // the primary screen
    QSize form;        // the main window with its frame
};

// A label with a colon and 28 dots, cut to its first `n` characters: the
// value that follows lines up in a column. A long label keeps its dots short.
QString Padded_Label(const QString& label, int n);

// The name of a key combination as the keyboard list shows it: "Shift+",
// "Ctrl+", "Alt+" and the key ("PgUp", "Esc", "F12", "Mute", "Volume+" ...);
// empty for no key.
QString Shortcut_Text(QKeyCombination key);

// The keyboard list: every action with a shortcut, in the order given, under
// the upper-case heading of its category whenever the category changes.
QStringList Keyboard_Lines(const QList<QAction*>& actions);

// The whole help text, one entry per line.
QStringList About_Lines(const TAboutFacts& facts, const QList<QAction*>& actions);
