#pragma once

#include <QString>

// The file manager's context-menu entry that opens a file or folder on the
// active player: the program started with the clicked path and "PLAY".
// Each routine writes its own log lines.

// Adds the program's own entry (verb "QARN") for the running executable.
bool Reg_Shell_Menu();
// Adds whatever the entry of `verb` lacks; values already there are kept,
// even when they name another executable. True when something was written.
bool Reg_Shell_Verb(const QString& verb, const QString& caption, const QString& path);
// Removes the program's own entry.
bool Unreg_Shell_Menu();
// Removes the entry of `verb`; true when the verb's entry itself went.
bool Unreg_Shell_Verb(const QString& verb);
// Whether an entry of `verb` exists, complete or not.
bool Is_Shell_Verb_Registered(const QString& verb);
