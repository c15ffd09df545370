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

}  // namespace

template <>
std::unique_ptr<SharePaths> makeNative<SharePaths>() {
    return std::make_unique<LinuxSharePaths>();
}

}  // namespace platform
