#include "window_images.h"

#include <QImageReader>
#include <QPixmap>

// The resources live in an object library; naming their initialiser keeps
// the linker from leaving them out.
static void initFormResources() { Q_INIT_RESOURCE(forms); }

namespace {

void ensureResources() {
    static const bool done = (initFormResources(), true);
    Q_UNUSED(done);
}

// One of our PNG resources. Named as PNG and without guessing, Qt's own PNG
// reader takes it at once; an icon made from the file name would first load
// every image format plugin installed (and their libraries) to ask each.
QIcon pngIcon(const QString& path) {
    ensureResources();
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

}  // namespace

QIcon App_Icon() { return pngIcon(QStringLiteral(":/forms/icons/qarn.png")); }

QList<QIcon> IL_PC() {
    QList<QIcon> images;
    for (int i = 0; i < 5; ++i) {
        images << pngIcon(QStringLiteral(":/forms/icons/tab_%1.png").arg(i));
    }
    return images;
}
