#include "playlist_file.h"

#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Large contents go out in parts of this size, so that a call-off is seen
// between them.
constexpr qsizetype kWritePart = 1 << 20;

QString systemError(const QString& what) { return what + u": "_s + QString::fromLocal8Bit(std::strerror(errno)); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Removes the temporary files of `fileName` in the folder that no writer
// holds locked: a writer that was killed left them behind. One that cannot
// be locked for another reason (the file system has no locks) is kept.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& fileName, const QByteArray& own) {
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == own || !isPlayListTemporaryName(name, fileName)) {
            continue;
        }
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

bool isPlayListTemporaryName(QByteArrayView name, QByteArrayView fileName) {
    // "." + file name + "." + hex digits + ".tmp"
    const qsizetype head = 1 + fileName.size() + 1;
    if (name.size() <= head + 4 || name[0] != '.' || !name.sliced(1).startsWith(fileName) ||
        name[head - 1] != '.' || !name.endsWith(".tmp")) {
        return false;
    }
    for (const char c : name.sliced(head, name.size() - head - 4)) {
        if (!isHexDigit(c)) {
            return false;
        }
    }
    return true;
}

TPlayListFile::TPlayListFile(const QByteArray& target, const std::atomic<bool>* cancelled)
    : m_target(target), m_cancelled(cancelled) {
    checkCancelled();
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.first(slash + 1);
    const QByteArray fileName = target.sliced(slash + 1);
    QByteArray ownName;
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        ownName = '.' + fileName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        m_temporary = folder + ownName;
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            if (errno != EEXIST) {
                break;
            }
            continue;
        }
        // Locked from now on, so that no other writer takes it for a stale
        // one; one that did so before the lock was taken has removed it.
        struct stat info {};
        const bool lockedByOther = ::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (lockedByOther || (::fstat(m_fd, &info) == 0 && info.st_nlink == 0)) {
            ::close(std::exchange(m_fd, -1));
        }
    }
    if (m_fd < 0) {
        throw EPlayListError(systemError(u"Cannot create the playlist"_s));
    }
    m_mark.emplace(m_temporary);
    removeStaleTemporaries(folder, fileName, ownName);
}

TPlayListFile::~TPlayListFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_committed) {
        ::unlink(m_temporary.constData());
    }
}

void TPlayListFile::checkCancelled() const {
    if (m_cancelled != nullptr && m_cancelled->load(std::memory_order_relaxed)) {
        throw EPlayListCancelled();
    }
}

void TPlayListFile::write(QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        checkCancelled();
        const qsizetype part = std::min(bytes.size() - done, kWritePart);
        const ssize_t written = ::write(m_fd, bytes.data() + done, size_t(part));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw EPlayListError(systemError(u"Cannot write the playlist"_s));
        }
        done += written;
    }
}

void TPlayListFile::commit() {
    checkCancelled();
    if (::close(std::exchange(m_fd, -1)) != 0) {
        throw EPlayListError(systemError(u"Cannot write the playlist"_s));
    }
    checkCancelled();
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        throw EPlayListError(systemError(u"Cannot replace the playlist"_s));
    }
    m_committed = true;
    m_mark.reset();
}
