#pragma once

// A plain HTTP client for the server tests: raw bytes out, the raw reply in,
// on the test's own event loop (the server runs on the same thread, so the
// client never blocks). Once a check of the test has failed, the client no
// longer waits: the rest of the test function runs through at once.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace serverfixture {

// One connection that collects what it receives.
class RawClient {
public:
    RawClient() {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this]() { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this]() { closed = true; });
        // A refused connection never connects, so it never disconnects either.
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [this]() {
            if (socket.state() == QAbstractSocket::UnconnectedState) {
                closed = true;
            }
        });
    }
    bool connectTo(quint16 port, int ms = 10000) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return waitUntil([this]() { return socket.state() == QAbstractSocket::ConnectedState || closed; }, ms) &&
               socket.state() == QAbstractSocket::ConnectedState;
    }
    void send(const QByteArray& bytes) { socket.write(bytes); }
    // Whether a whole reply (head and the body its Content-Length names) is in.
    bool hasReply() const {
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0) {
            return false;
        }
        qsizetype length = 0;
        for (const QByteArray& line : received.first(end).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.sliced(15).trimmed().toLongLong();
            }
        }
        return received.size() >= end + 4 + length;
    }
    bool waitReply(int ms = 10000) {
        return waitUntil([this]() { return hasReply() || closed; }, ms) && hasReply();
    }
    QByteArray statusLine() const { return received.left(received.indexOf("\r\n")); }
    // The status lines of the whole replies received so far, in order (an
    // interim "100 Continue" counts as one).
    QList<QByteArray> statusLines() const {
        QList<QByteArray> lines;
        qsizetype at = 0;
        for (;;) {
            const qsizetype end = received.indexOf("\r\n\r\n", at);
            if (end < 0) {
                return lines;
            }
            qsizetype length = 0;
            for (const QByteArray& line : received.sliced(at, end - at).split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    length = line.sliced(15).trimmed().toLongLong();
                }
            }
            if (received.size() < end + 4 + length) {
                return lines;
            }
            lines << received.sliced(at, received.indexOf("\r\n", at) - at);
            at = end + 4 + length;
        }
    }
    QByteArray body() const {
        const qsizetype end = received.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : received.sliced(end + 4);
    }

    QTcpSocket socket;
    QByteArray received;
    bool closed = false;

private:
    template <typename Done>
    static bool waitUntil(Done done, int ms) {
        return QTest::qWaitFor([&done]() { return QTest::currentTestFailed() || done(); }, ms) && done();
    }
};

inline QByteArray postText(const QByteArray& query, const QByteArray& body, const QByteArray& extra = {}) {
    return "POST /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/text; charset=utf-8\r\n" +
           extra + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Sends one request on a connection of its own and waits for the reply.
inline std::unique_ptr<RawClient> exchange(quint16 port, const QByteArray& request) {
    auto client = std::make_unique<RawClient>();
    if (client->connectTo(port)) {
        client->send(request);
        client->waitReply();
    }
    return client;
}

}  // namespace serverfixture
