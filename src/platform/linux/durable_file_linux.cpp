#include "durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

QString systemError(const char* step) {
    return QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += written;
    }
    return true;
}

// Opens a new file beside `target` that nobody else has opened, with the
// permissions a new file gets; -1 when none can be made.
int createTemporary(const QByteArray& target, QByteArray* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void syncFolder(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.first(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // some file systems cannot sync a folder; the file is in place all the same
        ::close(fd);
    }
}

}  // namespace

bool replaceFileDurably(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath());
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    QByteArray temporary;
    const int fd = createTemporary(target, &temporary);
    if (fd < 0) {
        *error = systemError("create");
        return false;
    }
    const auto fail = [&](const char* step) {
        *error = systemError(step);
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    };
    if (existed) {
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            return fail("chown");
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            return fail("chmod");
        }
    }
    if (!writeAll(fd, bytes)) {
        return fail("write");
    }
    if (::fsync(fd) != 0) {
        return fail("sync");
    }
    if (::close(fd) != 0) {
        *error = systemError("close");
        ::unlink(temporary.constData());
        return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        *error = systemError("rename");
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(target);
    return true;
}

}  // namespace platform
