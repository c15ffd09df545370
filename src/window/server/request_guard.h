#pragma once

#include "server_limits.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// Watches the bytes of one server connection before the HTTP server reads
// them, and turns away what no command needs: a head beyond the header bound
// (431), a body beyond the body bound (413), a malformed request line or
// header (400), a method other than GET, POST and HEAD (501) and a body
// without a length (411). A refused request gets its error reply and the
// connection is closed; the HTTP server never sees it, so it has no effect.
// A connection idle for the time-out is closed. Lives as a child of its socket.
class TRequestGuard final : public QObject {
    Q_OBJECT

public:
    TRequestGuard(QTcpSocket* socket, const TServerLimits& limits);

    // Whether the head of the request being read was HTTP/1.0.
    static bool isHttp10(const QTcpSocket* socket);

private:
    void onReadyRead();
    void scan(const QByteArray& bytes);
    // The status that refuses the head, or 0 when it may go on.
    int checkHead(const QByteArray& head);
    void refuse(int status);
    void drain();

    QTcpSocket* m_socket;
    TServerLimits m_limits;
    QTimer m_idle;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    qint64 m_contentLength = 0;
    bool m_expectContinue = false;
    bool m_refused = false;
    qint64 m_drainLeft = 0;  // bytes of a refused body still to be read and dropped
};

// A TCP server that bounds the number of open connections (more are answered
// 503 and closed) and puts a request guard on each connection it hands out.
class TGuardedTcpServer final : public QTcpServer {
    Q_OBJECT

public:
    explicit TGuardedTcpServer(const TServerLimits& limits, QObject* parent = nullptr);
    int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    TServerLimits m_limits;
    int m_open = 0;
};

// A complete error reply that closes the connection.
QByteArray serverErrorReply(int status);
