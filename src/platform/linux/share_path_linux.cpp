#include "share_path.h"

#include "provider.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

class LinuxSharePaths final : public SharePaths {
public:
    QString networkPath(const QString& path) const override { return mapToNetworkPath(path, mountTable()); }

    QString localPath(const QString& networkPath) const override {
        // GVFS mounts its shares in the user's runtime folder.
        const QString gvfs = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/gvfs"_s;
        const QStringList folders = QDir(gvfs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return mapToLocalPath(networkPath, mountTable(), gvfs, folders);
    }

private:
    static QByteArray mountTable() {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        // /proc files report no size: read to the end.
        return mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray();
    }
};

}  // namespace

template <>
std::unique_ptr<SharePaths> makeNative<SharePaths>() {
    return std::make_unique<LinuxSharePaths>();
}

}  // namespace platform
