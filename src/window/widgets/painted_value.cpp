/*
 * Spares a widget a paint when the value its painting reads is the one its whole face last showed.
 * An event filter records that value at each paint of the whole face and forgets it when a partial
 * paint shows another; both requests compare against that record.
 */
#include "painted_value.h"

#include <QPaintEvent>
#include <QWidget>

PaintedValue::PaintedValue(QWidget* widget, std::function<QVariant()> value)
    : QObject(widget), m_widget(widget), m_value(std::move(value)) {
    m_widget->installEventFilter(this);
}

void PaintedValue::repaintIfChanged() {
    if (changed()) {
        m_widget->repaint();
    }
}

void PaintedValue::updateIfChanged() {
    if (changed()) {
        m_widget->update();
    }
}

// An unknown value counts as changed, so a request then paints.
bool PaintedValue::changed() const { return !m_painted || *m_painted != m_value(); }

bool PaintedValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Paint) {
        // Read now: the widget's own painting, which follows, reads the same.
        const QVariant now = m_value();
        if (QRegion(m_widget->rect()).subtracted(static_cast<QPaintEvent*>(event)->region()).isEmpty()) {
            m_painted = now;
        } else if (m_painted && *m_painted != now) {
            m_painted.reset();
        }
    }
    return QObject::eventFilter(watched, event);
}
