#pragma once

// Blocking HTTP/1.1 clients of the built-in server for benchmark threads,
// and the loopback address and free port the server takes there.

#include "network_host.h"
#include "server_limits.h"
#include "url_codec.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

#include <memory>

inline QByteArray textRequest(const QString& elements) {
    const QByteArray body = Url_Encode(elements).toLatin1();
    return "POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/text; charset=utf-8\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

inline const QByteArray kProbe = "GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Takes the whole replies at the start of `received` off it: how many there
// were, and in `ok` how many of them were "200".
inline int takeReplies(QByteArray* received, int* ok = nullptr) {
    int count = 0;
    for (;;) {
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0) {
            return count;
        }
        qsizetype length = 0;
        for (const QByteArray& line : received->first(end).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.sliced(15).trimmed().toLongLong();
            }
        }
        if (received->size() < end + 4 + length) {
            return count;
        }
        if (ok != nullptr && received->startsWith("HTTP/1.1 200 ")) {
            ++*ok;
        }
        received->remove(0, end + 4 + length);
        ++count;
    }
}

// Sends one request on a blocking socket and reads its whole reply; true
// for a "200" reply.
inline bool blockingExchange(QTcpSocket& socket, const QByteArray& request, QByteArray* reply = nullptr) {
    socket.write(request);
    if (!socket.waitForBytesWritten(10000)) {
        return false;
    }
    QByteArray got;
    for (;;) {
        QByteArray rest = got;
        int ok = 0;
        if (takeReplies(&rest, &ok) > 0) {
            if (reply != nullptr) {
                *reply = got;
            }
            return ok == 1;
        }
        if (!socket.waitForReadyRead(10000)) {
            return false;
        }
        got += socket.readAll();
    }
}

inline bool connectBlocking(QTcpSocket& socket, quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(10000);
}

class LoopbackHost final : public platform::NetworkHost {
public:
    QString localIPv4() const override { return QStringLiteral("127.0.0.1"); }
    QString lookupIPv4(const QString& name) const override { return name; }
};

// Everything stays on loopback: the window's server takes 127.0.0.1 on a free port.
inline void serveOnLoopback() {
    platform::setNetworkHost(std::make_unique<LoopbackHost>());
    TServerLimits limits = serverLimits();
    limits.port = 0;
    setServerLimits(limits);
}
