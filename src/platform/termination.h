#pragma once

#include <functional>

class QObject;

namespace platform {

// Holds back the session's and the terminal's requests to end (SIGTERM,
// SIGINT, SIGHUP) from the first line of the start, so that none arrives
// before the program listens: a held request waits for onTerminationRequest
// or releaseTerminationRequests.
void holdTerminationRequests();

// Lets the requests act the default way again (the process ends); for the
// roads that run no window and have nothing to save. A held request ends the
// process here.
void releaseTerminationRequests();

// Runs `onTerminate` on the thread of `context` (through its event loop) when
// the process is asked to end, and lets held requests through to it.
void onTerminationRequest(QObject* context, std::function<void()> onTerminate);

}  // namespace platform
