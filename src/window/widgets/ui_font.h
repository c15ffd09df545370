#pragma once

#include <QFont>
#include <QStringList>

// The windows' typeface at a pixel size: Tahoma where it is installed, else
// DejaVu Sans Condensed, which is as narrow, so that the captions, hints and
// states fit the fixed widths that the window gives them (the status bar's
// panels, the keys, the log window's fields). Plain DejaVu Sans and any
// sans-serif face follow when neither is there.
inline QFont uiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// Pixel sizes of the window's text: the main window's, the status bars' and
// the log window's value fields (one step smaller: their hints must fit six
// fields to a row), the log window's own.
inline constexpr int kUiTextPx = 11;
inline constexpr int kStatusTextPx = 10;
inline constexpr int kLogFieldPx = 10;
inline constexpr int kLogTextPx = 13;
