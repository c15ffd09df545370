#include "companion_check.h"

#include "status_push.h"
#include "window_timings.h"

CompanionCheck::CompanionCheck(QObject* parent) : QObject(parent) { m_pool.setMaxThreadCount(1); }

CompanionCheck::~CompanionCheck() { m_pool.waitForDone(); }

void CompanionCheck::whenKnown(std::function<void(bool running)> then) {
    if (!m_reading && !m_serves.hasExpired()) {
        then(m_running);
        return;
    }
    m_waiting.push_back(std::move(then));
    if (!m_reading) {
        read();
    }
}

void CompanionCheck::cancel() { m_waiting.clear(); }

void CompanionCheck::read() {
    m_reading = true;
    m_pool.start([this]() {
        const bool running = Is_Companion_Running();
        QMetaObject::invokeMethod(this, [this, running]() { answer(running); }, Qt::QueuedConnection);
    });
}

void CompanionCheck::answer(bool running) {
    m_reading = false;
    m_running = running;
    m_serves.setRemainingTime(windowTimings().companionMs);
    // Taken out first: a call may ask again.
    for (const auto& then : std::exchange(m_waiting, {})) {
        then(running);
    }
}
