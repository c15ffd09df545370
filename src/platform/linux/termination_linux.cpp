#include "termination.h"

#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

int g_signalPipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kSignals) {
        sigaddset(&set, sig);
    }
    return set;
}

// Only async-signal-safe work here: wake the event loop through the pipe.
void signalHandler(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
    errno = savedErrno;
}

// The files being written, for a handler to remove: each slot is taken by
// one mark at a time and read by the handler only once its path is whole.
enum MarkState : int { kFree, kFilling, kMarked, kRemoving };
struct MarkSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr int kMarkSlots = 16;
MarkSlot g_marks[kMarkSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

// Removes the marked files, then lets the request end the process the
// default way (the handler was reset on entry; the request is raised again
// and acts once the handler returns).
void endingHandler(int sig) {
    for (MarkSlot& slot : g_marks) {
        int marked = kMarked;
        if (slot.state.compare_exchange_strong(marked, kRemoving)) {
            ::unlink(slot.path);
        }
    }
    ::raise(sig);
}

}  // namespace

TemporaryFileMark::TemporaryFileMark(const QByteArray& path) {
    if (path.size() >= PATH_MAX) {
        return;
    }
    for (int i = 0; i < kMarkSlots; ++i) {
        int free = kFree;
        if (g_marks[i].state.compare_exchange_strong(free, kFilling)) {
            std::memcpy(g_marks[i].path, path.constData(), size_t(path.size()) + 1);
            g_marks[i].state.store(kMarked);
            m_slot = i;
            return;
        }
    }
}

TemporaryFileMark::~TemporaryFileMark() {
    if (m_slot >= 0) {
        int marked = kMarked;
        g_marks[m_slot].state.compare_exchange_strong(marked, kFree);
    }
}

void endOnTerminationRequest() {
    struct sigaction action {};
    action.sa_handler = endingHandler;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals) {
        sigaddset(&action.sa_mask, sig);  // one request at a time
    }
    action.sa_flags = SA_RESETHAND;
    for (const int sig : kSignals) {
        ::sigaction(sig, &action, nullptr);
    }
    releaseTerminationRequests();
}

void holdTerminationRequests() {
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void releaseTerminationRequests() {
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void onTerminationRequest(QObject* context, std::function<void()> onTerminate) {
    if (g_signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        releaseTerminationRequests();
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onTerminate = std::move(onTerminate)]() {
        char buffer[16];
        while (::read(g_signalPipe[1], buffer, sizeof buffer) > 0) {
        }
        onTerminate();
    });
    struct sigaction action {};
    action.sa_handler = signalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : kSignals) {
        ::sigaction(sig, &action, nullptr);
    }
    // A request held since the start lands in the handler now.
    releaseTerminationRequests();
}

}  // namespace platform
