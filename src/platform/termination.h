#pragma once

#include <QByteArray>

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

// As releaseTerminationRequests, but a request first removes the files that
// are marked as being written (TemporaryFileMark), then ends the process the
// default way: a process ended while it writes leaves no half-written
// temporary file behind.
void endOnTerminationRequest();

// Marks the file at `path` as being written for the life of the object (a
// few files at a time; a path too long to keep is not marked).
class TemporaryFileMark {
public:
    explicit TemporaryFileMark(const QByteArray& path);
    ~TemporaryFileMark();
    TemporaryFileMark(const TemporaryFileMark&) = delete;
    TemporaryFileMark& operator=(const TemporaryFileMark&) = delete;

private:
    int m_slot = -1;
};

// Runs `onTerminate` on the thread of `context` (through its event loop) when
// the process is asked to end, and lets held requests through to it.
void onTerminationRequest(QObject* context, std::function<void()> onTerminate);

}  // namespace platform
