#include "seek_bar.h"

#include <QMouseEvent>

SeekBar::SeekBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    setCursor(Qt::PointingHandCursor);
}

void SeekBar::setPosition(int value) { setValue(std::clamp(value, minimum(), maximum())); }

void SeekBar::setText(const QString& text) {
    // Every poll answer sets it; the same words need no paint.
    if (text == m_text) {
        return;
    }
    m_text = text;
    update();
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
    QProgressBar::mouseReleaseEvent(event);
    Q_EMIT released(event->button(), qRound(event->position().x()));
}
