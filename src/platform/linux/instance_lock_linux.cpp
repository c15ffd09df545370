#include "instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// flock() on a file in the user's runtime folder: the kernel drops the lock
// with the last descriptor, so a killed instance never blocks the next start.
class FlockInstanceLock final : public InstanceLock {
public:
    explicit FlockInstanceLock(const QString& name) {
        // The session's runtime folder; without one a private folder in /tmp.
        QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
            dir = QDir::tempPath() + u"/qarn-"_s + QString::number(::getuid());
            ::mkdir(QFile::encodeName(dir).constData(), 0700);
        }
        const QByteArray path = QFile::encodeName(dir + u'/' + name + u".lock"_s);
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
