#pragma once

#include <QtGlobal>

#include <chrono>

// Nanoseconds of the steady clock, which the player emulator stamps its
// requests with too.
inline qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
