/*
 * Turns a style name into an application-wide look: the platform's own style and palette for
 * "Windows" or the empty name, otherwise Qt's Fusion style with a palette built from the matching
 * style-table row. paletteOf derives every palette role from the row's window, base, button, text
 * and accent colours. makeReadable then lifts text colours until they meet fixed contrast ratios
 * against their backgrounds; it runs on the native palette as well. The native look is captured on
 * the first call to Apply_Theme, before anything is changed, and activeName keeps the last applied
 * name for Active_Theme.
 */
#include "theme.h"

#include "style_table.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

const QString kWindows = u"Windows"_s;

// Channel-wise linear blend: share 0 gives a, 1 gives b, 0.5 of black and white gives mid grey.
// Alpha is not carried over, so the result is opaque.
QColor mix(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

// Relative luminance and contrast ratio as the accessibility guidelines
// define them: 1 (same) to 21 (black on white).
double luminance(const QColor& color) {
    const auto channel = [](float value) {
        // Converts a 0..1 channel to linear light: small values are scaled down linearly, the rest
        // are raised to the power 2.4.
        return value <= 0.03928f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite on black: white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `color`, moved step by step towards white on a dark background (towards
// black on a light one) until it reaches `ratio` against every background.
QColor readableOn(QColor color, std::initializer_list<QColor> backgrounds, double ratio) {
    const QColor first = *backgrounds.begin();
    // The direction follows the first background only: a luminance below 0.18 counts as dark, so
    // the colour moves towards white.
    const QColor end = luminance(first) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    const auto enough = [&] {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&](const QColor& background) { return contrast(color, background) >= ratio; });
    };
    // At most 20 steps, each closing 15% of the remaining gap to the end colour; after all 20
    // about 0.85^20, roughly 4%, of the original gap is left.
    for (int step = 0; step < 20 && !enough(); ++step) {
        color = mix(color, end, 0.15);
    }
    // Falls back to pure white or black, which can still fall short of the ratio against some of
    // the backgrounds.
    return enough() ? color : end;
}

// Normal text needs 4.5:1 against what it stands on; greyed-out text 3:1,
// so that it still reads but looks off.
constexpr double kTextRatio = 4.5;
constexpr double kDisabledRatio = 3.0;
constexpr double kHighlightRatio = 5.5;

// Lifts every text colour of `p` that would not stand out from its
// background: links, hints (placeholders), tips, selected text (the seek
// bar's text over its filled part) and greyed-out keys.
void makeReadable(QPalette& p) {
    // Active and Inactive need the full text ratio; Disabled is handled after the loop at the
    // lower ratio.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Replaces the role's colour in this group with one that reaches 4.5:1 against every
        // listed background at once.
        const auto lift = [&](QPalette::ColorRole role, std::initializer_list<QColor> backgrounds) {
            p.setColor(group, role, readableOn(p.color(group, role), backgrounds, kTextRatio));
        };
        const QColor window = p.color(group, QPalette::Window);
        const QColor base = p.color(group, QPalette::Base);
        lift(QPalette::WindowText, {window});
        lift(QPalette::Text, {base});
        lift(QPalette::ButtonText, {p.color(group, QPalette::Button)});
        // Links must read on both the window and the base colour.
        lift(QPalette::Link, {window, base});
        lift(QPalette::LinkVisited, {window, base});
        lift(QPalette::PlaceholderText, {base});
        lift(QPalette::ToolTipText, {p.color(group, QPalette::ToolTipBase)});
        // Black or white, whichever stands out more from the accent; the
        // accent itself gives way where neither does. The margin is for the
        // shading that styles lay over a filled seek bar.
        const QColor highlight = p.color(group, QPalette::Highlight);
        const QColor onHighlight =
            contrast(Qt::black, highlight) > contrast(Qt::white, highlight) ? QColor(Qt::black) : QColor(Qt::white);
        // The highlighted text becomes black or white only when it falls short; otherwise it is
        // kept.
        if (contrast(p.color(group, QPalette::HighlightedText), highlight) < kTextRatio) {
            p.setColor(group, QPalette::HighlightedText, onHighlight);
        }
        const QColor text = p.color(group, QPalette::HighlightedText);
        // The text is now fixed and the accent moves instead: it heads towards white when the text
        // is black and towards black when the text is white, until 5.5:1.
        p.setColor(group, QPalette::Highlight, readableOn(highlight, {text}, kHighlightRatio));
    }
    // Greyed-out text is checked only against the disabled background of its own role.
    const auto liftDisabled = [&](QPalette::ColorRole role, QPalette::ColorRole background) {
        p.setColor(
            QPalette::Disabled, role,
            readableOn(p.color(QPalette::Disabled, role), {p.color(QPalette::Disabled, background)}, kDisabledRatio));
    };
    liftDisabled(QPalette::WindowText, QPalette::Window);
    liftDisabled(QPalette::Text, QPalette::Base);
    liftDisabled(QPalette::ButtonText, QPalette::Button);
}

QPalette paletteOf(const TStyleRow& theme) {
    const QColor window(theme.window);
    const QColor base(theme.base);
    const QColor button(theme.button);
    const QColor text(theme.text);
    const QColor accent(theme.accent);
    // Lightness below 128 of 255 counts as dark and picks the lighter or darker variants below.
    const bool dark = window.lightness() < 128;
    // Black on an accent brighter than 150, otherwise white; makeReadable may still replace it.
    const QColor onAccent = accent.lightness() > 150 ? QColor(Qt::black) : QColor(Qt::white);

    QPalette p;
    // The single-role setColor sets every colour group; the Disabled lines after this override
    // that group.
    const auto set = [&p](QPalette::ColorRole role, const QColor& color) { p.setColor(role, color); };
    set(QPalette::Window, window);
    set(QPalette::WindowText, text);
    set(QPalette::Base, base);
    set(QPalette::AlternateBase, mix(base, window, 0.5));
    set(QPalette::ToolTipBase, button);
    set(QPalette::ToolTipText, text);
    set(QPalette::PlaceholderText, mix(text, base, 0.55));
    set(QPalette::Text, text);
    set(QPalette::Button, button);
    set(QPalette::ButtonText, text);
    set(QPalette::BrightText, dark ? QColor(0xff, 0x70, 0x70) : QColor(0xc0, 0x00, 0x00));
    set(QPalette::Light, button.lighter(dark ? 150 : 125));
    set(QPalette::Midlight, button.lighter(dark ? 125 : 112));
    set(QPalette::Mid, mix(button, dark ? QColor(Qt::black) : QColor(0x60, 0x60, 0x60), 0.3));
    set(QPalette::Dark, mix(button, Qt::black, dark ? 0.5 : 0.35));
    set(QPalette::Shadow, mix(window, Qt::black, 0.7));
    set(QPalette::Highlight, accent);
    set(QPalette::HighlightedText, onAccent);
    set(QPalette::Link, dark ? accent.lighter(130) : accent.darker(115));
    set(QPalette::LinkVisited, mix(accent, text, 0.4));

    // Greyed-out text sits 55% of the way from the text colour to the window colour.
    const QColor faded = mix(text, window, 0.55);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, faded);
    }
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(accent, window, 0.5));
    // Runs last, so it corrects the derived colours as well as those taken straight from the row.
    makeReadable(p);
    return p;
}

// The platform's own look, noted before the first theme replaces it.
struct NativeLook {
    QString styleName;
    QPalette palette;
};

NativeLook& nativeLook() {
    // Initialised on the first call only, so it holds the look that was in force before any theme
    // was applied.
    static NativeLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

QString& activeName() {
    // Starts as "Windows", so Active_Theme reports that until another name is applied.
    static QString name = kWindows;
    return name;
}

void setStyleNamed(const QString& name) {
    // The names are compared without regard to case, so the same style is not created again; an
    // unknown style name leaves the current style in place.
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0) {
        if (QStyle* style = QStyleFactory::create(name)) {
            QApplication::setStyle(style);
        }
    }
}

}  // namespace

bool Apply_Theme(const QString& name) {
    // Styles and palettes need a GUI application; without a QApplication nothing changes.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const NativeLook& native = nativeLook();
    if (name.isEmpty() || name == kWindows) {
        setStyleNamed(native.styleName);
        // Works on a copy, so the stored native palette stays as it was captured.
        QPalette palette = native.palette;
        makeReadable(palette);
        QApplication::setPalette(palette);
        activeName() = kWindows;
        return true;
    }
    // An unknown name returns before anything is changed.
    const TStyleRow* theme = Find_Style(name);
    if (theme == nullptr) {
        return false;
    }
    // Every named theme uses Fusion, coloured by its row's palette.
    setStyleNamed(u"Fusion"_s);
    QApplication::setPalette(paletteOf(*theme));
    activeName() = name;
    return true;
}

QStringList Theme_Names() {
    // "Windows" is added to the table's names and then sorted among them; duplicate names are not
    // removed.
    QStringList names{kWindows};
    for (const TStyleRow& row : Style_Rows()) {
        names << row.name.toString();
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString Active_Theme() { return activeName(); }
