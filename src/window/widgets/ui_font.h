#pragma once

#include <QFont>
#include <QStringList>

// The windows' typeface at a pixel size: Tahoma where it is installed, else
// a close sans-serif face.
inline QFont uiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}
