#include "file_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace platform {

// Raises the soft limit on open files, never past the hard limit, and returns the soft limit in
// force; it returns 1024 when the limit cannot be read.
int raiseOpenFileLimit(int wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    if (limit.rlim_cur < static_cast<rlim_t>(wanted)) {
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(wanted), limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    // Clamped because a limit with no bound does not fit an int.
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
}

}  // namespace platform
