#include "share_path.h"

#include "provider.h"

#include <QFile>

namespace platform {
namespace {

class LinuxSharePaths final : public SharePaths {
public:
    QString networkPath(const QString& path) const override {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        // /proc files report no size: read to the end.
        const QByteArray table = mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray();
        return mapToNetworkPath(path, table);
    }
};

Provider<SharePaths>& provider() {
    static Provider<SharePaths> instance(
        []() -> std::unique_ptr<SharePaths> { return std::make_unique<LinuxSharePaths>(); });
    return instance;
}

}  // namespace

SharePaths& sharePaths() { return provider().get(); }

std::unique_ptr<SharePaths> setSharePaths(std::unique_ptr<SharePaths> paths) {
    return provider().set(std::move(paths));
}

}  // namespace platform
