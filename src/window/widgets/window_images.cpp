#include "window_images.h"

// The resources live in an object library; naming their initialiser keeps
// the linker from leaving them out.
static void initFormResources() { Q_INIT_RESOURCE(forms); }

namespace {

void ensureResources() {
    static const bool done = (initFormResources(), true);
    Q_UNUSED(done);
}

}  // namespace

QIcon App_Icon() {
    ensureResources();
    return QIcon(QStringLiteral(":/forms/icons/qarn.png"));
}

QList<QIcon> IL_PC() {
    ensureResources();
    QList<QIcon> images;
    for (int i = 0; i < 5; ++i) {
        images << QIcon(QStringLiteral(":/forms/icons/tab_%1.png").arg(i));
    }
    return images;
}
