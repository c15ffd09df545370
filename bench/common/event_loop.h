#pragma once

#include "bench_clock.h"

#include <QCoreApplication>

// Runs the event loop, in slices of `sliceMs`, until `done` holds; false
// after `ms` without it.
template <typename Done>
bool waitFor(Done done, int ms, int sliceMs = 5) {
    const qint64 until = steadyNs() + qint64(ms) * 1000000;
    while (!done()) {
        if (steadyNs() > until) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// Runs the event loop for `ms`.
inline void runFor(int ms) {
    const qint64 until = steadyNs() + qint64(ms) * 1000000;
    while (steadyNs() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}
