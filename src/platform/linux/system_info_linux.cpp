/*
 * Answers the system-information queries on Linux: the login name from the password database, the
 * version text fixed at build time and the running program's path. It is registered as the native
 * provider.
 */
#include "system_info.h"

#include "provider.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

class LinuxSystemInfo final : public SystemInfo {
public:
    QString userName() const override {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 where the system sets no limit; a 16384-byte buffer is used then.
        std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // A nonzero result, such as a buffer too small, or no entry for the uid gives an empty
        // name.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
            return {};
        }
        return QString::fromLocal8Bit(found->pw_name);
    }

    QString fileVersion() const override { return QStringLiteral(QARN_VERSION_TEXT); }

    QString executablePath() const override {
        if (QCoreApplication::instance() != nullptr) {
            return QCoreApplication::applicationFilePath();
        }
        // Without an application object, the kernel's link to the running executable is resolved
        // instead.
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    }
};

}  // namespace

template <>
std::unique_ptr<SystemInfo> makeNative<SystemInfo>() {
    return std::make_unique<LinuxSystemInfo>();
}

}  // namespace platform
