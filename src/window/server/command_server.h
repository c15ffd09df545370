#pragma once

#include "guarded_tcp_server.h"
#include "server_limits.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QUrl>

class IServerCommands;
class QHttpServer;
class QSocketNotifier;
class QTcpSocket;

// The built-in HTTP server through which other programs drive the active
// player: a query "TEXT..." with a body carries a command in tag elements,
// a query "CHROME..." is a probe answered "Ok", anything else gets the
// default reply. Requests are handled on the main thread one after another
// in the order they arrive, also when handling one lets events through (the
// log window does) and more arrive meanwhile; their effects go to the
// IServerCommands the owner hands in.
class TCommandServer final : public QObject {
    Q_OBJECT

public:
    explicit TCommandServer(IServerCommands& commands, QObject* parent = nullptr);
    ~TCommandServer() override;

    // The clock that tells which connection gives way first, from the next
    // start on (tests).
    void setClock(TServerClock clock) { m_clock = std::move(clock); }

    // Listens on `address` (127.0.0.1 when empty) and `port` with the
    // current server limits; false with errorString() when that fails.
    bool start(const QString& address, quint16 port);
    void stop();
    bool isListening() const;
    QHostAddress serverAddress() const;
    quint16 serverPort() const;
    QString errorString() const { return m_error; }
    int openConnections() const;
    // What the server's guards have seen since it started (zero when it is off).
    TServerStats stats() const;

    // The work of the window's server timer: fetches the local address into
    // Main_Settings.s_Ip_Local and starts listening there, logging the
    // outcome. Nothing retries a failed start.
    void startOnLocalAddress();

    // One request, as the HTTP server hands it over. One that arrives while
    // another is being handled or waits waits for its turn, and is answered
    // after them; the event loop runs between two such requests.
    void IdHTTPServerCommandGet(const QHttpServerRequest& request, QTcpSocket* socket);
    // A status message of the server.
    void IdHTTPServerStatus(const QString& statusText);

private:
    struct TReply {
        int status = 200;
        QByteArray statusText = "OK";
        QByteArray body;
    };

    // What the handling needs of a request, kept until its turn comes.
    struct TRequest {
        QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
        QUrl url;
        QByteArray body;
        QHostAddress remoteAddress;
        bool close = false;  // the connection ends after the reply
        QPointer<QTcpSocket> socket;
        bool held = false;  // its connection is not heard until it is handled
        QList<QPointer<QSocketNotifier>> pausedReading;  // nor read
    };

    void serve(const TRequest& request);
    void scheduleNext();
    static bool holdConnection(QTcpSocket* socket, QList<QPointer<QSocketNotifier>>* pausedReading);
    static void releaseConnection(QTcpSocket* socket, const QList<QPointer<QSocketNotifier>>& pausedReading);
    void handle(const TRequest& request);
    void runCommand(const QByteArray& body);
    void logProbe(const TRequest& request, const TReply& reply);
    static void writeReply(const TRequest& request, const TReply& reply);
    void logRefusedSite(const QByteArray& detail, const QHostAddress& peer);

    IServerCommands& m_commands;
    QQueue<TRequest> m_queue;  // requests that came while another was handled
    bool m_handling = false;
    bool m_nextScheduled = false;
    QPointer<QHttpServer> m_http;
    QPointer<TGuardedTcpServer> m_tcp;
    QString m_error;
    TServerClock m_clock = steadyNowMs;
};
