/*
 * Gives each pad button named in TPadGlyphs's table a content painter. All the painters share one
 * TPadGlyphs, which learns the Left key's current size through a QPointer. On each paint, the
 * button's style flags are mapped to a TscsCtrlState, the painter is shifted, and the button's
 * handler is called on a PainterCanvas.
 */
#include "pad_glyph_installer.h"

#include "control_pad.h"
#include "pad_button.h"
#include "pad_glyphs.h"
#include "painter_canvas.h"

#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <memory>

namespace {

TscsCtrlState stateOf(const QStyleOptionButton& option) {
    // The checks run from disabled to focused, and the first matching flag wins: a pressed key
    // that also has focus reports scsPressed.
    if (!(option.state & QStyle::State_Enabled)) {
        return TscsCtrlState::scsDisabled;
    }
    if (option.state & QStyle::State_Sunken) {
        return TscsCtrlState::scsPressed;
    }
    if (option.state & QStyle::State_MouseOver) {
        return TscsCtrlState::scsHot;
    }
    if (option.state & QStyle::State_HasFocus) {
        return TscsCtrlState::scsFocused;
    }
    return TscsCtrlState::scsNormal;
}

}  // namespace

void Install_Pad_Glyphs(ControlPad& pad) {
    QPointer<PadButton> left = pad.button(QStringLiteral("scB_Left"));
    // Through the QPointer, the size becomes an empty QSize once the Left key is destroyed, so no
    // deleted widget is read.
    auto glyphs = std::make_shared<TPadGlyphs>([left]() { return left ? left->size() : QSize(); });
    for (const QString& name : TPadGlyphs::buttonNames()) {
        PadButton* button = pad.button(name);
        // Names in the table with no matching button on this pad are skipped.
        if (button == nullptr) {
            continue;
        }
        const TPadGlyphs::Handler handler = TPadGlyphs::handlerFor(name);
        button->setContentPainter(
            [glyphs, handler, button](QPainter& painter, const QRect& area, const QStyleOptionButton& option) {
                // The symbol is measured from the whole face; a pressed key's
                // content area is shifted, and the symbol moves with it.
                const QRect resting = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                painter.translate(area.topLeft() - resting.topLeft());
                PainterCanvas canvas(painter);
                ((*glyphs).*handler)(canvas, button->rect(), stateOf(option));
            });
    }
}
