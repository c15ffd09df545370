#include "seek_bar.h"

#include "paint_target.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

SeekBar::SeekBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    setCursor(Qt::PointingHandCursor);
}

void SeekBar::setPosition(int value) {
    value = std::clamp(value, minimum(), maximum());
    if (value == this->value()) {
        return;
    }
    // QProgressBar paints a new value at once, in a paint of its own; the
    // bar waits for the window's next paint, with the rest of the answer.
    setUpdatesEnabled(false);
    setValue(value);
    setUpdatesEnabled(true);
}

void SeekBar::setText(const QString& text) {
    // Every poll answer sets it; the same words need no paint.
    if (text == m_text) {
        return;
    }
    m_text = text;
    // New words on the same bar: the kept picture covers all that lies
    // beneath, which then needs no paint (the panels and the tab page
    // around the bar cost as much as the bar).
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    BarLook now = lookOf(option, m_barLook.pixelRatio);
    now.place = m_barLook.place;  // a move is seen by the paint
    if (!m_bar.isNull() && now == m_barLook) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    update();
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
    QProgressBar::mouseReleaseEvent(event);
    Q_EMIT released(event->button(), qRound(event->position().x()));
}

SeekBar::BarLook SeekBar::lookOf(const QStyleOptionProgressBar& option, qreal pixelRatio) const {
    return {style(),
            size(),
            pixelRatio,
            int(option.state),
            option.direction,
            option.invertedAppearance,
            option.palette.cacheKey(),
            option.minimum,
            option.maximum,
            option.progress,
            {}};
}

bool SeekBar::drawKeptBar(QPainter& painter, const QStyleOptionProgressBar& option, const QRegion& region,
                          Beneath beneath) {
    // A bar without a range moves by itself: the style animates it.
    if (option.minimum == option.maximum || !region.contains(rect())) {
        return false;
    }
    const std::optional<PaintTarget> target = paintTargetOf(painter, rect());
    if (!target) {
        return false;
    }
    BarLook look = lookOf(option, target->image->devicePixelRatio());
    look.place = target->area.topLeft();
    if (beneath == Beneath::NotPainted) {
        if (look != m_barLook || m_bar.isNull()) {
            return false;
        }
    } else if (QImage under = target->pixels(); look != m_barLook || under != m_under || m_bar.isNull()) {
        // Drawn where it shows and kept as it came out: the same pixels as
        // the style's own paint, to the last rounding of its gradients.
        drawBar(painter, option);
        m_barLook = look;
        m_under = std::move(under);
        m_bar = target->pixels();
        m_bar.setDevicePixelRatio(look.pixelRatio);
        return true;
    }
    painter.drawImage(QPoint(0, 0), m_bar);
    return true;
}

void SeekBar::drawBar(QPainter& painter, const QStyleOptionProgressBar& option) {
    QStyleOptionProgressBar plain = option;
    plain.textVisible = false;
    style()->drawControl(QStyle::CE_ProgressBar, &plain, &painter, this);
    ++m_barsDrawn;
}

void SeekBar::paintEvent(QPaintEvent* event) {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (!drawKeptBar(painter, option, event->region(), Beneath::NotPainted)) {
            // The bar changed too, or this paint goes elsewhere: drawn
            // now as well as it can be, and again over what lies beneath.
            drawBar(painter, option);
            update();
        }
    } else if (!drawKeptBar(painter, option, event->region(), Beneath::Painted)) {
        drawBar(painter, option);
    }
    if (option.textVisible) {
        option.rect = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this);
        style()->drawControl(QStyle::CE_ProgressBarLabel, &option, &painter, this);
    }
}
