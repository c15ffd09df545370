/*
 * Routes each question about the companion through one cached answer. whenKnown either answers at
 * once or queues the callback and starts a reading. read runs Is_Companion_Running on the pool's
 * worker and posts the result back, queued, to this object's thread. answer clears m_reading,
 * stores the result, resets the quiet count, restarts the m_serves deadline and drains the queue.
 */
#include "companion_check.h"

#include "process_table.h"
#include "status_push.h"
#include "window_timings.h"

// One worker at most; m_reading also keeps a second reading from starting while one is still out.
CompanionCheck::CompanionCheck(QObject* parent) : QObject(parent) { m_pool.setMaxThreadCount(1); }

CompanionCheck::~CompanionCheck() { m_pool.waitForDone(); }

void CompanionCheck::whenKnown(std::function<void(bool running)> then) {
    // knownNotRunning may itself renew m_serves, so a quiet process table counts as a fresh
    // answer.
    if (!m_reading && (!m_serves.hasExpired() || knownNotRunning())) {
        then(m_running);
        return;
    }
    m_waiting.push_back(std::move(then));
    if (!m_reading) {
        read();
    }
}

void CompanionCheck::cancel() { m_waiting.clear(); }

bool CompanionCheck::knownNotRunning() {
    if (m_reading || m_running) {
        return false;
    }
    if (!m_serves.hasExpired()) {
        return true;
    }
    if (!quietSinceReading()) {
        return false;
    }
    // Example: with kRereadAllSnapshots at 3, looks with counts 0 and 1 pass, and the third fails
    // the check in quietSinceReading and forces a reading.
    ++m_quietLooks;
    m_serves.setRemainingTime(windowTimings().companionMs);
    return true;
}

bool CompanionCheck::quietSinceReading() const {
    // An unknown last start time never counts as quiet.
    if (m_running || !m_lastStarted || m_quietLooks + 1 >= platform::ProcessTable::kRereadAllSnapshots) {
        return false;
    }
    return platform::processTable().lastStarted() == m_lastStarted;
}

void CompanionCheck::read() {
    m_reading = true;
    m_pool.start([this]() {
        // Taken before the table: a program started meanwhile moves it.
        const std::optional<qint64> lastStarted = platform::processTable().lastStarted();
        const bool running = Is_Companion_Running();
        QMetaObject::invokeMethod(
            this, [this, running, lastStarted]() { answer(running, lastStarted); }, Qt::QueuedConnection);
    });
}

void CompanionCheck::answer(bool running, std::optional<qint64> lastStarted) {
    m_reading = false;
    m_running = running;
    m_lastStarted = lastStarted;
    m_quietLooks = 0;
    m_serves.setRemainingTime(windowTimings().companionMs);
    // Taken out first: a call may ask again.
    for (const auto& then : std::exchange(m_waiting, {})) {
        then(running);
    }
}
