/*
 * Paints a checkable button as a rounded track with a round knob, which sits at the left when off
 * and at the right when checked. The widget has a fixed size policy and a size hint taken from the
 * font. paintEvent always draws at that hint size, centred vertically at the left of the widget,
 * whatever the widget's real size. All colours come from the palette, either directly or mixed
 * between the window and text colours.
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
    // Example: a font 13 px high gives a height of max(18, 19) = 19, so the hint is 38×19. Any
    // font under 12 px high gets the 18-px minimum.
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
    // A radius of half the height makes both ends fully round.
    const qreal radius = track.height() / 2.0;

    // Colours from the palette, so that the switch follows the style; the
    // off state keeps a visible outline on dark and light backgrounds alike.
    const auto mix = [](const QColor& a, const QColor& b, float share) {
        // Linear mixing per channel: share 0 gives `a` and share 1 gives `b`. Alpha is not carried
        // over, so the result is always opaque.
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share,
                                a.greenF() + (b.greenF() - a.greenF()) * share,
                                a.blueF() + (b.blueF() - a.blueF()) * share);
    };
    const QColor text = pal.color(QPalette::WindowText);
    const QColor window = pal.color(QPalette::Window);
    const QColor on = pal.color(QPalette::Highlight);
    // A disabled switch keeps its colours but is drawn at 45% opacity as a whole.
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(QPen(isChecked() ? on.darker(125) : mix(window, text, 0.45f), 1.0));
    painter.setBrush(isChecked() ? on : mix(window, text, 0.12f));
    painter.drawRoundedRect(track, radius, radius);

    const qreal margin = 3.0;
    // The knob is a circle 3 px inside the track on each side. Example: a 19-px hint gives an
    // 18-px track and a 12-px knob.
    const qreal knob = track.height() - 2 * margin;
    const qreal x = isChecked() ? track.right() - margin - knob : track.left() + margin;
    QColor knobColor = isChecked() ? pal.color(QPalette::HighlightedText) : mix(window, text, 0.6f);
    // Lightened by 10% while pressed or hovered.
    if (isDown() || underMouse()) {
        knobColor = knobColor.lighter(110);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(x, track.top() + margin, knob, knob));

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The style's focus frame is drawn 2 px outside the track on every side.
        focus.rect = track.toAlignedRect().adjusted(-2, -2, 2, 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
