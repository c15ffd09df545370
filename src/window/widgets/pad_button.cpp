#include "pad_button.h"

#include <QStylePainter>

namespace {

// Once the application's palette has been set, every widget holds a palette
// of its own, equal in colour but with a key of its own, and the style keeps
// its drawn bevels per palette key: each key would draw its bevel anew.
// Keys whose palettes are equal paint with one shared copy (each in its own
// colour group: enabled or not, active window or not), so keys of one size
// draw it once.
const QPalette& sharedPalette(const QPalette& palette) {
    static QPalette shared = palette;
    if (!(shared == palette)) {
        shared = palette;
    }
    return shared;
}

}  // namespace

PadButton::PadButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

PadButton::PadButton(const QString& objectName, const QString& caption, QWidget* parent) : PadButton(parent) {
    setObjectName(objectName);
    setText(caption);
}

void PadButton::setHeldDown(bool held) {
    if (m_heldDown != held) {
        m_heldDown = held;
        update();
    }
}

void PadButton::setContentPainter(ContentPainter painter) {
    m_contentPainter = std::move(painter);
    update();
}

void PadButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QPalette::ColorGroup group = option.palette.currentColorGroup();
    option.palette = sharedPalette(option.palette);
    option.palette.setCurrentColorGroup(group);
    if (m_heldDown) {
        option.state |= QStyle::State_Sunken;
        option.state &= ~QStyle::State_Raised;
    }
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (!m_contentPainter) {
        // A caption wider than the key is cut short at its end, never on
        // both sides.
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, area.width());
        painter.drawControl(QStyle::CE_PushButtonLabel, option);
        return;
    }
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (option.state & QStyle::State_Sunken) {
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    painter.save();
    painter.setFont(font());
    painter.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setRenderHint(QPainter::Antialiasing);
    m_contentPainter(painter, area, option);
    painter.restore();
}
