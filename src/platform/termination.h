#pragma once

#include <functional>

class QObject;

namespace platform {

// Runs `onTerminate` on the thread of `context` (through its event loop) when
// the process is asked to end by the session or the terminal (SIGTERM, SIGINT).
void onTerminationRequest(QObject* context, std::function<void()> onTerminate);

}  // namespace platform
