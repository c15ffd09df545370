#include "theme.h"

#include "style_table.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kWindows = u"Windows"_s;

QColor mix(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

QPalette paletteOf(const TStyleRow& theme) {
    const QColor window(theme.window);
    const QColor base(theme.base);
    const QColor button(theme.button);
    const QColor text(theme.text);
    const QColor accent(theme.accent);
    const bool dark = window.lightness() < 128;
    const QColor onAccent = accent.lightness() > 150 ? QColor(Qt::black) : QColor(Qt::white);

    QPalette p;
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

    const QColor faded = mix(text, window, 0.55);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, faded);
    }
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(accent, window, 0.5));
    return p;
}

// The platform's own look, noted before the first theme replaces it.
struct NativeLook {
    QString styleName;
    QPalette palette;
};

NativeLook& nativeLook() {
    static NativeLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

QString& activeName() {
    static QString name = kWindows;
    return name;
}

void setStyleNamed(const QString& name) {
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0) {
        if (QStyle* style = QStyleFactory::create(name)) {
            QApplication::setStyle(style);
        }
    }
}

}  // namespace

bool Apply_Theme(const QString& name) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const NativeLook& native = nativeLook();
    if (name.isEmpty() || name == kWindows) {
        setStyleNamed(native.styleName);
        QApplication::setPalette(native.palette);
        activeName() = kWindows;
        return true;
    }
    const TStyleRow* theme = Find_Style(name);
    if (theme == nullptr) {
        return false;
    }
    setStyleNamed(u"Fusion"_s);
    QApplication::setPalette(paletteOf(*theme));
    activeName() = name;
    return true;
}

QStringList Theme_Names() {
    QStringList names{kWindows};
    for (const TStyleRow& row : Style_Rows()) {
        names << row.name.toString();
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString Active_Theme() { return activeName(); }
