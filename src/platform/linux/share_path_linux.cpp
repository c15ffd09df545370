#include "share_path.h"

#include "provider.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdlib.h>
#include <sys/xattr.h>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

class LinuxSharePaths final : public SharePaths {
public:
    QString networkPath(const QString& path) const override { return mapToNetworkPath(path, mountTable()); }

    QString localPath(const QString& networkPath) const override {
        // GVFS mounts its shares in the user's runtime folder.
        const QString gvfs = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/gvfs"_s;
        const QByteArray table = mountTable();
        const QStringList folders =
            isGvfsMount(gvfs, table) ? QDir(gvfs).entryList(QDir::Dirs | QDir::NoDotAndDotDot) : QStringList();
        return mapToLocalPath(networkPath, table, gvfs, folders);
    }

private:
    // The process's mount table; QARN_TEST_MOUNTS may name a file of further
    // lines in its form, so that the tests and the demo mount nothing to
    // have a folder count as a share.
    static QByteArray mountTable() {
        QByteArray table;
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        // /proc files report no size: read to the end.
        if (mounts.open(QIODevice::ReadOnly)) {
            table = mounts.readAll();
        }
        const QByteArray extra = qgetenv("QARN_TEST_MOUNTS");
        if (!extra.isEmpty()) {
            QFile more(QFile::decodeName(extra));
            if (more.open(QIODevice::ReadOnly)) {
                table += '\n' + more.readAll();
            }
        }
        return table;
    }
};

}  // namespace

QByteArray SharePaths::resolvedPath(const QByteArray& path) const {
    const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.constData(), nullptr), &::free);
    return resolved ? QByteArray(resolved.get()) : QByteArray();
}

TDosAttributes dosAttributes(const QByteArray& path) {
    // CIFS gives the attribute word as four bytes in the machine's order.
    unsigned char value[4] = {};
    const ssize_t size = ::getxattr(path.constData(), "user.cifs.dosattrib", value, sizeof value);
    if (size != ssize_t(sizeof value)) {
        return 0;
    }
    TDosAttributes attributes = 0;
    std::memcpy(&attributes, value, sizeof attributes);
    return attributes;
}

template <>
std::unique_ptr<SharePaths> makeNative<SharePaths>() {
    return std::make_unique<LinuxSharePaths>();
}

}  // namespace platform
