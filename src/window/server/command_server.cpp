#include "command_server.h"

#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "net_helpers.h"
#include "request_guard.h"
#include "server_command.h"
#include "server_commands.h"
#include "settings.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kProbeRule = QString(33, u'=');

QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return u"GET"_s;
        case QHttpServerRequest::Method::Post:
            return u"POST"_s;
        case QHttpServerRequest::Method::Head:
            return u"HEAD"_s;
        default:
            return u"OTHER"_s;
    }
}

bool wantsClose(const QHttpServerRequest& request, const QTcpSocket* socket) {
    const QByteArray connection = request.value("connection").toLower();
    if (TRequestGuard::isHttp10(socket)) {
        return !connection.contains("keep-alive");
    }
    return connection.contains("close");
}

}  // namespace

TCommandServer::TCommandServer(IServerCommands& commands, QObject* parent) : QObject(parent), m_commands(commands) {}

TCommandServer::~TCommandServer() { stop(); }

bool TCommandServer::start(const QString& address, quint16 port) {
    stop();
    m_error.clear();
    const QHostAddress host(address.isEmpty() ? u"127.0.0.1"_s : address);
    if (host.isNull()) {
        m_error = u"Invalid address: "_s + address;
        return false;
    }
    auto* tcp = new TGuardedTcpServer(serverLimits(), m_clock, this);
    if (!tcp->listen(host, port)) {
        m_error = tcp->errorString();
        delete tcp;
        return false;
    }
    connect(tcp, &QTcpServer::acceptError, this, [this, tcp]() { IdHTTPServerStatus(tcp->errorString()); });
    connect(tcp, &TGuardedTcpServer::refusedSite, this, &TCommandServer::logRefusedSite);
    auto* http = new QHttpServer(this);
    http->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        IdHTTPServerCommandGet(request, responder.socket());
    });
    http->bind(tcp);
    m_tcp = tcp;
    m_http = http;
    return true;
}

void TCommandServer::stop() {
    m_queue.clear();  // requests not yet handled have no effect
    // The HTTP server may have taken the TCP server (and its connections) as
    // its own child; whatever is left goes after it.
    delete m_http.data();
    delete m_tcp.data();
}

bool TCommandServer::isListening() const { return !m_tcp.isNull() && m_tcp->isListening(); }

QHostAddress TCommandServer::serverAddress() const { return m_tcp.isNull() ? QHostAddress() : m_tcp->serverAddress(); }

quint16 TCommandServer::serverPort() const { return m_tcp.isNull() ? 0 : m_tcp->serverPort(); }

int TCommandServer::openConnections() const { return m_tcp.isNull() ? 0 : m_tcp->openConnections(); }

TServerStats TCommandServer::stats() const { return m_tcp.isNull() ? TServerStats() : m_tcp->stats(); }

void TCommandServer::startOnLocalAddress() {
    Main_Settings.s_Ip_Local = Get_Local_IP();
    if (start(Main_Settings.s_Ip_Local, serverLimits().port)) {
        Set_Line(1745);
        Add_Log(u"Timer: Started: "_s + serverAddress().toString() + u':' + QString::number(serverPort()));
    } else {
        Set_Line(1750);
        Add_Log(u"Error: [1739] ["_s + m_error + u']');
        Add_Log(u"Unknown error encountered"_s);
    }
}

void TCommandServer::IdHTTPServerCommandGet(const QHttpServerRequest& request, QTcpSocket* socket) {
    TRequest copy{request.method(),
                  request.url(),
                  request.body(),
                  request.remoteAddress(),
                  socket != nullptr && wantsClose(request, socket),
                  socket,
                  false,
                  {}};
    if (m_handling || !m_queue.isEmpty()) {
        // Another request comes first. This one waits for its turn, which
        // comes from the event loop (so that input and timers run between
        // requests), and its connection is not heard until then.
        copy.held = holdConnection(socket, &copy.pausedReading);
        m_queue.enqueue(copy);
        scheduleNext();
        return;
    }
    serve(copy);
}

void TCommandServer::serve(const TRequest& request) {
    m_handling = true;
    handle(request);
    m_handling = false;
    if (request.held) {
        releaseConnection(request.socket, request.pausedReading);
    }
}

void TCommandServer::scheduleNext() {
    if (m_nextScheduled) {
        return;
    }
    m_nextScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_nextScheduled = false;
            if (m_queue.isEmpty()) {
                return;
            }
            if (m_handling) {
                scheduleNext();  // a handler let events through: after it
                return;
            }
            serve(m_queue.dequeue());
            if (!m_queue.isEmpty()) {
                scheduleNext();
            }
        },
        Qt::QueuedConnection);
}

bool TCommandServer::holdConnection(QTcpSocket* socket, QList<QPointer<QSocketNotifier>>* pausedReading) {
    // With its signals blocked, the HTTP server neither hears the socket's
    // new bytes nor its own call to read the next request; the bytes wait in
    // the socket, which its guard keeps bounded.
    if (socket == nullptr || socket->signalsBlocked()) {
        return false;
    }
    socket->blockSignals(true);
    // Nor is the socket read until then: a client that has closed its side
    // after the request would otherwise have the socket closed, and lose
    // the reply, before its turn. (The socket's own notifier; where there is
    // none to find, this reading goes on as before.)
    for (QSocketNotifier* notifier : socket->findChildren<QSocketNotifier*>()) {
        if (notifier->type() == QSocketNotifier::Read && notifier->isEnabled()) {
            notifier->setEnabled(false);
            pausedReading->append(notifier);
        }
    }
    return true;
}

void TCommandServer::releaseConnection(QTcpSocket* socket, const QList<QPointer<QSocketNotifier>>& pausedReading) {
    if (socket == nullptr) {
        return;
    }
    for (const QPointer<QSocketNotifier>& notifier : pausedReading) {
        if (!notifier.isNull()) {
            notifier->setEnabled(true);
        }
    }
    socket->blockSignals(false);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();  // its end went unheard
    } else if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    }
}

void TCommandServer::handle(const TRequest& request) {
    Set_Module(u"IdHTTPServer"_s, 1411);
    TReply reply;
    try {
        const QString query = request.url.query(QUrl::FullyEncoded);
        if (isTextQuery(query)) {
            Set_Line(1417);
            if (!request.body.isEmpty()) {
                runCommand(request.body);
            }
        } else if (isChromeQuery(query)) {
            Set_Module(u"IdHTTPServer"_s, 1532);
            try {
                logProbe(request, reply);
            } catch (...) {
                // The probe is answered all the same.
            }
            reply.statusText = "Ok";
            reply.body = "Ok./.";
        }
    } catch (const std::exception& e) {
        ApplicationEventsException(&e);
        reply = {500, "Internal Server Error", {}};
    } catch (...) {
        ApplicationEventsException(nullptr);
        reply = {500, "Internal Server Error", {}};
    }
    writeReply(request, reply);
}

void TCommandServer::runCommand(const QByteArray& body) {
    const TServerCommand command = readServerCommand(body);
    if (!command.random.isEmpty() && command.random != Settings.s_Show_Random) {
        m_commands.setRandom(command.random);
    }
    Set_Line(1448);
    Add_Log(receivedLogLine(command));
    const TServerActionRow row = serverActionFor(command);
    const QString actionName = QString::fromLatin1(row.actionName);
    switch (row.effect) {
        case TServerEffect::PlayPath:
            m_commands.playPath(command.path);
            break;
        case TServerEffect::PadCommand:
            m_commands.padCommand(actionName);
            break;
        case TServerEffect::ExecuteAction:
            m_commands.executeAction(actionName);
            break;
        case TServerEffect::SetVolume:
            m_commands.setVolume(command.value);
            break;
        case TServerEffect::None:
            break;
    }
}

void TCommandServer::logProbe(const TRequest& request, const TReply& reply) {
    Add_Log(kProbeRule);
    Add_Log(u"RemoteIP: "_s + request.remoteAddress.toString());
    Add_Log(u"Command: "_s + methodName(request.method));
    Add_Log(u"QueryParams: "_s + request.url.query(QUrl::FullyDecoded));
    Add_Log(u"URI: "_s + request.url.path());
    Add_Log(u"ResponseText: "_s + QString::fromLatin1(reply.statusText));
    Add_Log(u"ContentText: "_s + QString::fromUtf8(reply.body));
    Add_Log(u"ResponseText: "_s + QString::fromLatin1(reply.statusText));
    Add_Log(kProbeRule);
}

void TCommandServer::writeReply(const TRequest& request, const TReply& reply) {
    QTcpSocket* socket = request.socket;
    if (socket == nullptr || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    QByteArray bytes =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.statusText +
        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
        (request.close ? "\r\nConnection: close" : "") + "\r\n\r\n";
    if (request.method != QHttpServerRequest::Method::Head) {
        bytes += reply.body;
    }
    socket->write(bytes);
    // Out at once: a client that has closed its side after the request
    // still gets the reply before its end is read, which closes the socket.
    socket->flush();
    if (request.close) {
        socket->disconnectFromHost();
    }
}

void TCommandServer::logRefusedSite(const QByteArray& detail, const QHostAddress& peer) {
    // What the page sent, shown as printable ASCII and cut short.
    QByteArray shown = detail.left(200);
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c < 0x20 || c > 0x7e; }, '?');
    const QString why = detail.startsWith("Origin") ? u" is another site's page"_s : u" is another computer's name"_s;
    Add_Log(u"CommandGet: Refused: "_s + QString::fromLatin1(shown) + why + u", from "_s + peer.toString());
}

void TCommandServer::IdHTTPServerStatus(const QString& statusText) {
    Set_Module(u"HTTPServer"_s, 1565);
    Add_Log(u"Status: ["_s + statusText + u']');
}
