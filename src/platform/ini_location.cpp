#include "ini_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace platform {

QString iniFilePath(const QString& exePath) {
    const QFileInfo exe(exePath);
    const QString fileName = exe.completeBaseName() + u".ini"_s;
    const QFileInfo folder(exe.absolutePath());
    if (folder.isDir() && folder.isWritable()) {
        return QDir(exe.absolutePath()).filePath(fileName);
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return QDir(config).filePath(fileName);
}

}  // namespace platform
