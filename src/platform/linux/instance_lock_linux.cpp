#include "instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// The fallback folder in /tmp, opened without following a link. Anyone may
// create a name in /tmp first: a folder of another user, or one that others
// may write, would let them hold the lock, so it is refused (-1) with a
// message. A folder of our own gets mode 700 back.
int openPrivateFolder(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    ::mkdir(path.constData(), 0700);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
        qWarning("qarn: the folder %s is not a folder of this user; starting without the single-instance check",
                 path.constData());
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    if ((info.st_mode & 07777) != 0700) {
        ::fchmod(fd, 0700);
    }
    return fd;
}

// flock() on a file in the user's runtime folder: the kernel drops the lock
// with the last descriptor, so a killed instance never blocks the next start.
class FlockInstanceLock final : public InstanceLock {
public:
    explicit FlockInstanceLock(const QString& name) {
        const QByteArray fileName = QFile::encodeName(name + u".lock"_s);
        // The session's runtime folder; without one a private folder in /tmp.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
            const QByteArray path = QFile::encodeName(runtime) + '/' + fileName;
            m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        } else {
            const QString dir = QDir::tempPath() + u"/qarn-"_s + QString::number(::getuid());
            const int dirFd = openPrivateFolder(dir);
            if (dirFd < 0) {
                return;  // no lock: the usual start as the first instance
            }
            m_fd = ::openat(dirFd, fileName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            ::close(dirFd);
            struct stat info {};
            if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || info.st_uid != ::getuid())) {
                qWarning(
                    "qarn: the lock file in the folder %s belongs to another user; starting without the "
                    "single-instance check",
                    qPrintable(QDir::tempPath()));
                ::close(m_fd);
                m_fd = -1;
            }
        }
        if (m_fd < 0) {
            return;  // cannot tell: behave as the first instance
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            m_existed = (errno == EWOULDBLOCK);
        }
    }
    ~FlockInstanceLock() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool alreadyExisted() const override { return m_existed; }

private:
    int m_fd = -1;
    bool m_existed = false;
};

}  // namespace

std::unique_ptr<InstanceLock> createInstanceLock(const QString& name) {
    return std::make_unique<FlockInstanceLock>(name);
}

}  // namespace platform
