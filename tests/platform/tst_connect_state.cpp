// Whether a connection being made can be settled without waiting: only once
// the peer has taken or refused it, never while it is still under way.
#include "connect_state.h"

#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket descriptor closed when the test is done with it.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds `fd` to a free loopback port and returns it, 0 on failure.
quint16 bindLoopback(int fd) {
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// A non-blocking connection begun to 127.0.0.1:`port`.
int beginConnection(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

}  // namespace

class TestConnectState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endedOnlyWhenTakenOrRefused() {
        // A listener whose queue of waiting connections holds one: the first
        // connection is taken at once, the next one's opening is dropped and
        // stays under way.
        const Descriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const quint16 port = bindLoopback(listener.fd);
        QVERIFY(port != 0);
        QVERIFY(::listen(listener.fd, 0) == 0);

        const Descriptor taken(beginConnection(port));
        QVERIFY(platform::connectAttemptEnded(taken.fd));
        const Descriptor waiting(beginConnection(port));
        QVERIFY(!platform::connectAttemptEnded(waiting.fd));

        // A port bound but not listened on: refused.
        const Descriptor deaf(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const quint16 deafPort = bindLoopback(deaf.fd);
        QVERIFY(deafPort != 0);
        const Descriptor refused(beginConnection(deafPort));
        QVERIFY(platform::connectAttemptEnded(refused.fd));

        QVERIFY(!platform::connectAttemptEnded(-1));
    }
};

QTEST_GUILESS_MAIN(TestConnectState)
#include "tst_connect_state.moc"
