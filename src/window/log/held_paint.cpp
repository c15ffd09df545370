/*
 * hold turns off the widget's updates and starts the single-shot release; the release timer or a
 * late changed() then applies kept-aside changes and turns updates back on, so one paint covers
 * everything since the hold.
 */
#include "held_paint.h"

#include <QWidget>

HeldPaint::HeldPaint(QWidget* widget, int periodMs, std::function<void()> apply)
    : QObject(widget), m_widget(widget), m_periodMs(periodMs), m_apply(std::move(apply)) {
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this]() {
        // Lets the paint come in this loop turn, with any other updates.
        m_held = false;
        if (m_apply) {
            m_apply();
        }
        m_widget->setUpdatesEnabled(true);
    });
}

void HeldPaint::hold() {
    // Repeated holds keep the first start time.
    if (m_held) {
        return;
    }
    m_held = true;
    m_since.start();
    m_widget->setUpdatesEnabled(false);
    m_release.start(m_periodMs);
}

void HeldPaint::changed() {
    if (m_held && m_since.elapsed() >= m_periodMs) {
        paint();
    }
}

void HeldPaint::paint() {
    m_release.stop();
    m_held = false;
    if (m_apply) {
        m_apply();
    }
    m_widget->setUpdatesEnabled(true);
    m_widget->repaint();
}
