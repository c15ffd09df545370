#pragma once

#include <QString>

// The window-less open, the road of a start with a path while the program
// runs (or while its window is set not to open for media): opens `path` (a
// relative one taken from the working directory) on the active player when
// `verb` is exactly "PLAY", scan and request on this thread. When nothing
// was opened it says why in one line on stderr and, where the desktop
// session has a notification service, in a notice as well: the user of the
// file manager's entry sees no terminal. Returns the process's exit status
// (openExitStatus: 0 when the player took the open command).
int Windowless_Open(const QString& path, const QString& verb);
