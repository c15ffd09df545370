#include "durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {
namespace {

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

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

QByteArray folderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.first(slash);
}

QByteArray nameOf(const QByteArray& file) { return file.sliced(file.lastIndexOf('/') + 1); }

// A temporary beside `target` is named "<target's name>.save-<pid>-<random>":
// the process number tells a later start whether its writer still runs.
QByteArray temporaryPrefix(const QByteArray& target) { return target + ".save-"; }

QRegularExpression temporaryPattern(const QByteArray& targetName) {
    return QRegularExpression(u'^' + QRegularExpression::escape(QFile::decodeName(targetName)) +
                              QStringLiteral("\\.save-([1-9][0-9]{0,9})-[0-9a-z]{1,13}$"));
}

// Opens a new file beside `target` that nobody else has opened, with the
// permissions a new file gets, and holds a lock on it while it is written, so
// that a later start never takes it for a leftover; -1 when none can be made.
int createTemporary(const QByteArray& target, QByteArray* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = temporaryPrefix(target) + QByteArray::number(qint64(::getpid())) + '-' +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

void syncFolder(const QByteArray& file) {
    const int fd = ::open(folderOf(file).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // some file systems cannot sync a folder; the file is in place all the same
        ::close(fd);
    }
}

// Whether a process of this number runs (one of another user's counts too).
bool processRuns(qint64 pid) {
    if (pid <= 0 || pid > INT_MAX) {
        return false;
    }
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes the entry `name` of the folder `folder` when it is a regular file of
// this user that no one holds a lock on.
bool removeIfUnlocked(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        removed = ::unlinkat(folder, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

QString finalLinkTarget(const QString& path) {
    QByteArray current = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (int link = 0; link <= kMostLinks; ++link) {
        struct stat info {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return QFile::decodeName(current);
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (size <= 0 || size >= target.size()) {
            return {};
        }
        target.truncate(size);
        current = target.startsWith('/') ? target : folderOf(current) + '/' + target;
    }
    return {};
}

bool replaceFileDurably(const QString& path, const QByteArray& bytes, QString* error) {
    const QString finalPath = finalLinkTarget(path);
    if (finalPath.isEmpty()) {
        errno = ELOOP;
        *error = systemError("follow links");
        return false;
    }
    const QByteArray target = QFile::encodeName(finalPath);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    QByteArray temporary;
    const int fd = createTemporary(target, &temporary);
    if (fd < 0) {
        *error = systemError("create");
        return false;
    }
    const auto fail = [&](const char* step) {
        *error = systemError(step);
        ::unlink(temporary.constData());
        ::close(fd);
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

int removeStaleReplacements(const QString& path) {
    const QString finalPath = finalLinkTarget(path);
    if (finalPath.isEmpty()) {
        return 0;
    }
    const QByteArray target = QFile::encodeName(finalPath);
    const QRegularExpression pattern = temporaryPattern(nameOf(target));
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return 0;
    }
    DIR* listing = ::fdopendir(::dup(folder));
    int removed = 0;
    if (listing != nullptr) {
        while (const dirent* entry = ::readdir(listing)) {
            const QRegularExpressionMatch match = pattern.match(QFile::decodeName(entry->d_name));
            if (match.hasMatch() && !processRuns(match.captured(1).toLongLong()) &&
                removeIfUnlocked(folder, entry->d_name)) {
                ++removed;
            }
        }
        ::closedir(listing);
    }
    ::close(folder);
    return removed;
}

}  // namespace platform
