#pragma once

#include <QCoreApplication>

// Lets the windows repaint and the timers run in the middle of a handler,
// where the work asks for it; the user's input waits until the handler ends.
// Only the window's layout steps use it, once a move or resize has settled:
// anything that runs often (a log line, an answer, a poll) must not, since
// the event loop may keep input back for the rest of its turn after it.
inline void processPendingMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
