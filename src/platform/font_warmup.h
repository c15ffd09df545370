#pragma once

#include <memory>

namespace platform {

// Reads the system's font configuration on a thread of its own. Started
// before the display connection is made, it is done by the time the window
// measures its first text, which would otherwise wait for it. Only the
// loading moves: the configuration is the one the toolkit would have read.
class FontWarmUp {
public:
    virtual ~FontWarmUp() = default;
    // Returns once the configuration is loaded; the destructor waits too.
    virtual void wait() = 0;
};

std::unique_ptr<FontWarmUp> startFontWarmUp();

}  // namespace platform
