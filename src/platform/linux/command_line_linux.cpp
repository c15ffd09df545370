/*
 * Reads the arguments as raw bytes from /proc/self/cmdline; when that cannot be opened, the
 * toolkit's decoded arguments are encoded back in the locale.
 */
#include "command_line.h"

#include <QCoreApplication>
#include <QFile>

namespace platform {

QList<QByteArray> commandLineBytes() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) {
        QList<QByteArray> fallback;
        for (const QString& argument : QCoreApplication::arguments()) {
            fallback << argument.toLocal8Bit();
        }
        return fallback;
    }
    QByteArray all = file.readAll();  // /proc files report no size
    // The last argument ends in a NUL, which is chopped so that the split yields no empty last
    // argument.
    if (all.endsWith('\0')) {
        all.chop(1);
    }
    return all.split('\0');
}

}  // namespace platform
