#include "regular_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

TFileRead readRegularFile(const QString& path, QByteArray* bytes) {
    bytes->clear();
    const QByteArray name = QFile::encodeName(path);
    // The type first, so that a device is not even opened; then again on the
    // opened file, which cannot have been swapped in between. Opening without
    // waiting keeps a pipe put there meanwhile from blocking.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? TFileRead::Missing : TFileRead::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return TFileRead::NotRegular;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? TFileRead::Missing : TFileRead::Unreadable;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool regular = S_ISREG(info.st_mode);
        ::close(fd);
        return regular ? TFileRead::Unreadable : TFileRead::NotRegular;
    }
    QByteArray content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            content.append(buffer, got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return TFileRead::Unreadable;
        }
    }
    ::close(fd);
    *bytes = std::move(content);
    return TFileRead::Read;
}

}  // namespace platform
