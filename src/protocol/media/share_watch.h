#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>

// The heartbeat of a scan on a share: each look that comes back (the path
// resolved, a folder read, the playlist written) marks it, so that whoever
// waits for the scan tells a slow share, which keeps answering, from one
// that stopped. Marked from any thread.
class TShareWatch {
public:
    TShareWatch() { mark(); }
    void mark() noexcept { m_lastMs.store(nowMs(), std::memory_order_relaxed); }
    // Milliseconds since the last look came back.
    qint64 silentMs() const noexcept { return nowMs() - m_lastMs.load(std::memory_order_relaxed); }

private:
    static qint64 nowMs() noexcept {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<qint64> m_lastMs{0};
};
