#pragma once

#include "request_framer.h"
#include "server_limits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;
class TGuardedTcpServer;

// Watches the bytes of one server connection before the HTTP server reads
// them, and turns away what no command needs (see TRequestFramer): a refused
// request gets its error reply and the connection is closed; the HTTP server
// never sees it, so it has no effect. Requests before it on the connection
// are served first.
//
// The HTTP server reads in each readyRead up to the end of the first whole
// request, which it then serves, or else everything there is; the guard
// follows where it stands, so it looks at each byte once however many
// requests wait behind each other, and bounds what the socket reads ahead
// (see TServerLimits). A head must be complete soon after its first byte and
// a body must come at a minimum rate; a connection idle between requests is
// closed after the idle time-out. Lives as a child of its socket.
class TRequestGuard final : public QObject {
    Q_OBJECT

public:
    TRequestGuard(QTcpSocket* socket, TGuardedTcpServer* server, const TServerLimits& limits);
    ~TRequestGuard() override;

    // Whether the request being served on `socket` was HTTP/1.0.
    static bool isHttp10(const QTcpSocket* socket);

    // Called once the HTTP server has taken the socket, so that the guard
    // also hears each readyRead after the HTTP server's reader.
    void watchAfterHttpServer();

    // Whether the connection may give way to a new one: none of its requests
    // waits or is being served.
    bool canGiveWay() const;
    // Memory held for its requests not yet served (see noteHeld), and that
    // times how long it has held some: who holds most for longest gives way
    // first.
    qint64 heldBytes() const { return m_held; }
    qint64 holdingScore() const;
    // Since when the connection has made no progress worth keeping it for
    // (monotonic ms): idle since, its head started at, or where its body
    // would stand at the minimum rate. The smallest gives way first.
    qint64 staleSinceMs() const;
    // Closes the connection at once to make room for a new one, or to hold less.
    void giveWay();

private:
    enum class TState { Reading, Refused };

    // readyRead, before and after the HTTP server reads.
    void beforeHttpServer();
    void afterHttpServer();
    // Looks at the bytes after what was looked at so far; `unread` is what
    // the socket holds beyond the HTTP server's position.
    void scan(qint64 unread);
    void onPhaseChanged();
    void onDeadline();
    void refuse(int status);
    void drain();
    // Pauses or resumes reading from the network (see TServerLimits).
    void updateReading();
    void forgetConnection();
    bool isWaitingForItsTurn() const;
    // Tells the server what the connection now holds; false when it had to
    // give way for that.
    bool noteHeld();
    qint64 nowMs() const;

    QTcpSocket* m_socket;
    QPointer<TGuardedTcpServer> m_server;
    TServerLimits m_limits;
    TRequestFramer m_framer;
    TState m_state = TState::Reading;
    QTimer m_deadline;
    qint64 m_staleSince = 0;  // idle since, head start or body start
    // Stream offsets: where the HTTP server stands, where its current read
    // (kept by the socket until the request is whole) began, and the end of
    // the bytes seen so far.
    qint64 m_serverPos = 0;
    qint64 m_heldFrom = 0;
    qint64 m_seenEnd = 0;
    QList<TRequestFramer::TRequest> m_waiting;  // whole requests the HTTP server has not read yet
    QList<bool> m_serving;                      // per readyRead in progress: whether it serves a request
    int m_pendingRefusal = 0;                   // refuse once the waiting requests are served
    qint64 m_drainLeft = 0;                     // bytes of a refused body still to be read and dropped
    qint64 m_held = 0;                          // as told to the server
    qint64 m_heldSince = 0;                     // since when it holds any
    bool m_backlogged = false;                  // not read for its unread replies
};

// A complete error reply that closes the connection.
QByteArray serverErrorReply(int status);
