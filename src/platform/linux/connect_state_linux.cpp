#include "connect_state.h"

#include <poll.h>

#include <cerrno>

namespace platform {

bool connectAttemptEnded(qintptr descriptor) {
    if (descriptor < 0) {
        return false;
    }
    // A socket whose connection is made turns writable; a refused one
    // reports an error or a hang-up.
    pollfd probe{static_cast<int>(descriptor), POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&probe, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (probe.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
}

}  // namespace platform
