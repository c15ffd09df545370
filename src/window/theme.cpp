#include "theme.h"

#include <QApplication>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

bool Apply_Theme(const QString& name) {
    // The palettes of the named styles come with the settings tab; until then
    // every named style is Qt's Fusion look with the default palette.
    if (name.isEmpty() || name == u"Windows"_s) {
        return true;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return true;
}
