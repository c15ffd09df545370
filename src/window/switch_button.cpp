/*
 * Paints a checkable switch: a rounded track, filled with the palette's Highlight colour when on
 * and Mid when off, and a round knob at the right end when checked and at the left when not.
 * QAbstractButton's checkable behaviour does the toggling; this class only sizes and paints.
 */
#include "switch_button.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const {
    // At least 18 px high, or the font height plus 6; twice as wide as high, so a 20 px font gives
    // 52 × 26.
    const int height = qMax(18, fontMetrics().height() + 6);
    return {height * 2, height};
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QSize hint = sizeHint();
    // Centred vertically, at its natural size, on the left of the area.
    QRectF track(0.5, (height() - hint.height()) / 2.0 + 0.5, hint.width() - 1.0, hint.height() - 1.0);
    const qreal radius = track.height() / 2.0;

    const QColor on = pal.color(QPalette::Highlight);
    const QColor off = pal.color(QPalette::Mid);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(QPen(isChecked() ? on.darker(125) : pal.color(QPalette::Dark), 1.0));
    painter.setBrush(isChecked() ? on : off);
    painter.drawRoundedRect(track, radius, radius);

    const qreal margin = 3.0;
    // The knob's diameter is the track height minus a 3 px margin on each side.
    const qreal knob = track.height() - 2 * margin;
    const qreal x = isChecked() ? track.right() - margin - knob : track.left() + margin;
    QColor knobColor = isChecked() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Button).lighter(115);
    if (isDown() || underMouse()) {
        knobColor = knobColor.lighter(110);
    }
    painter.setPen(QPen(pal.color(QPalette::Shadow), 0.6));
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(x, track.top() + margin, knob, knob));

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame is drawn 2 px outside the track.
        focus.rect = track.toAlignedRect().adjusted(-2, -2, 2, 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
