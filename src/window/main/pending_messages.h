#pragma once

#include <QCoreApplication>

// Lets the windows repaint and the timers run in the middle of a handler,
// where the work asks for it; the user's input waits until the handler ends.
inline void processPendingMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
