#include "theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kWindows = u"Windows"_s;

// A named style: the colours of its surfaces and text and its accent.
struct Theme {
    QString name;
    QRgb window;
    QRgb base;
    QRgb button;
    QRgb text;
    QRgb accent;
};

// Light: the default style. Dark: every other name, each with the accent its
// name suggests.
const std::array<Theme, 19> kThemes{{
    {u"Smokey Quartz Kamri"_s, 0xd9d4cd, 0xf5f2ee, 0xcdc5bb, 0x2b2622, 0x8a6a4c},
    {u"Amakrits"_s, 0x2b2b2d, 0x1f1f21, 0x3a3a3d, 0xe8e6e3, 0xe08a2c},
    {u"Aqua Graphite"_s, 0x383c41, 0x2a2d31, 0x464b51, 0xe8eaec, 0x2fb5c8},
    {u"Auric"_s, 0x2e2a24, 0x221f1a, 0x3d372e, 0xf0e6d2, 0xd4a72c},
    {u"Black Rock"_s, 0x1c1e22, 0x131417, 0x2a2d33, 0xdcdfe4, 0x5a8fd8},
    {u"Carbon"_s, 0x262626, 0x1a1a1a, 0x353535, 0xe0e0e0, 0x3d8fd1},
    {u"Cobalt XEMedia"_s, 0x1d2b4a, 0x142038, 0x263a60, 0xe3ebf8, 0x3f7fe0},
    {u"Glossy"_s, 0x202124, 0x151618, 0x303236, 0xf0f0f0, 0x3b9dff},
    {u"Glossy 2"_s, 0x1f2326, 0x14181a, 0x2e3438, 0xeef2f2, 0x41c08a},
    {u"Glow"_s, 0x15181d, 0x0d0f12, 0x232831, 0xe6f6ff, 0x18c8ff},
    {u"Golden Graphite"_s, 0x33353a, 0x25272b, 0x42454c, 0xece6d6, 0xc9a13b},
    {u"Metro Black"_s, 0x1e1e1e, 0x111111, 0x2d2d2d, 0xffffff, 0x1ba1e2},
    {u"Metro Blue"_s, 0x1b3a66, 0x12294a, 0x24497d, 0xffffff, 0x4aa3ff},
    {u"Metro Green"_s, 0x1e4d2b, 0x15381f, 0x275f36, 0xffffff, 0x6cc96c},
    {u"Metropolis UI Blue"_s, 0x1f2a36, 0x161e27, 0x2a3746, 0xe9eef4, 0x2d89ef},
    {u"Metropolis UI Green"_s, 0x1f3326, 0x16261c, 0x2a4433, 0xe9f4ec, 0x22b14c},
    {u"Onyx Blue"_s, 0x17191d, 0x0f1013, 0x24272d, 0xd9e2ef, 0x2f6fd6},
    {u"Ruby Graphite"_s, 0x35363a, 0x27282b, 0x44454a, 0xececec, 0xd0304a},
    {u"Windows10 SlateGray"_s, 0x2f3b45, 0x24303a, 0x3b4956, 0xe6ecf0, 0x8aa4b8},
}};

QColor mix(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

QPalette paletteOf(const Theme& theme) {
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

std::optional<Theme> findTheme(const QString& name) {
    const auto it = std::find_if(kThemes.begin(), kThemes.end(), [&name](const Theme& t) { return t.name == name; });
    if (it == kThemes.end()) {
        return std::nullopt;
    }
    return *it;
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
    const std::optional<Theme> theme = findTheme(name);
    if (!theme) {
        return false;
    }
    setStyleNamed(u"Fusion"_s);
    QApplication::setPalette(paletteOf(*theme));
    activeName() = name;
    return true;
}

QStringList Theme_Names() {
    QStringList names{kWindows};
    for (const Theme& theme : kThemes) {
        names << theme.name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString Active_Theme() { return activeName(); }
