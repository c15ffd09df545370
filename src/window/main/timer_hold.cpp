/*
 * Holds back timer events of a window's "T_..." timers with an event filter while the depth is
 * above zero; only the outermost begin and end install, remove and replay.
 */
#include "timer_hold.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

using namespace Qt::StringLiterals;

TTimerHold::TTimerHold(QObject* window, QObject* parent) : QObject(parent), m_window(window) {}

void TTimerHold::begin() {
    // A timer created during the hold is not watched.
    if (m_depth++ > 0) {
        return;
    }
    for (QTimer* timer : m_window->findChildren<QTimer*>()) {
        if (timer->objectName().startsWith(u"T_"_s)) {
            timer->installEventFilter(this);
            m_watched << timer;
        }
    }
}

void TTimerHold::end() {
    if (m_depth == 0 || --m_depth > 0) {
        return;
    }
    for (const QPointer<QTimer>& timer : std::as_const(m_watched)) {
        if (timer != nullptr) {
            timer->removeEventFilter(this);
        }
    }
    m_watched.clear();
    // Taken out first, so a replayed handler that holds again starts a fresh list.
    const QList<QPointer<QTimer>> missed = std::exchange(m_missed, {});
    for (const QPointer<QTimer>& timer : missed) {
        // A repeating timer just loses its held turns.
        if (timer == nullptr || !timer->isSingleShot() || !timer->isActive()) {
            continue;
        }
        // The held turn, now: the timer runs its handler as on its own turn.
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
    }
}

bool TTimerHold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Timer && m_depth > 0) {
        auto* timer = static_cast<QTimer*>(watched);
        if (!m_missed.contains(timer)) {
            m_missed << timer;
        }
        // Eaten, so the timer's timeout is not emitted.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
