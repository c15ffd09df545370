/*
 * Keeps the thread-pool limit from `begin` until `run` and runs the work once: soon after the
 * watched window's first expose, or when `m_latest` runs out.
 */
#include "after_first_paint.h"

#include "window_timings.h"

#include <QEvent>
#include <QWindow>

AfterFirstPaint::AfterFirstPaint(std::function<void()> work, QObject* parent)
    : QObject(parent), m_work(std::move(work)) {
    m_latest.setSingleShot(true);
    m_latest.setInterval(windowTimings().iconMs);
    connect(&m_latest, &QTimer::timeout, this, &AfterFirstPaint::run);
}

void AfterFirstPaint::begin() { m_pool.emplace(); }

void AfterFirstPaint::watch(QWindow* window) {
    m_window = window;
    window->installEventFilter(this);
    m_latest.start();
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    // An expose paints the window before it returns: the work comes next.
    if (event->type() == QEvent::Expose && watched == m_window && m_latest.isActive()) {
        // A zero interval puts the work on the next turn of the event loop, after this expose has
        // painted; the `isActive` check keeps later exposes from restarting it.
        m_latest.start(0);
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstPaint::run() {
    m_latest.stop();
    m_pool.reset();
    if (m_window != nullptr) {
        m_window->removeEventFilter(this);
    }
    m_work();
}
