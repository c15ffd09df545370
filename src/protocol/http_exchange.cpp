#include "http_exchange.h"

#include "connect_state.h"
#include "request_limits.h"
#include "url_codec.h"

#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What is read from the connection at a time: a peer that sends without end
// is judged piece by piece and never buffered whole.
constexpr qint64 kReadPiece = 64 * 1024;

// The bound handed to a wait for a connection already known to be settled.
constexpr int kSettledConnectMs = 1;

// The request target as it goes on the wire.
QByteArray wireTarget(const QUrl& url) {
    if (url.path().isEmpty()) {
        return '/' +
               url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    }
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded |
                         QUrl::NormalizePathSegments);
}

// The Host header: the address as given, the port only when it is not 80.
QByteArray hostHeader(const QUrl& url) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    const int port = url.port();
    return port < 0 || port == 80 ? host : host + ':' + QByteArray::number(port);
}

// The descriptor of a socket that is still connecting: QAbstractSocket tells
// its own only once connected, but the write notifier of its socket engine
// (one of its children) watches it meanwhile. -1 when there is none to be
// found, as with a Qt that keeps its notifiers elsewhere: the request then
// leaves a turn later, when the notifier fires.
qintptr connectingDescriptor(const QAbstractSocket& socket) {
    const QList<QSocketNotifier*> notifiers = socket.findChildren<QSocketNotifier*>();
    for (const QSocketNotifier* notifier : notifiers) {
        if (notifier->type() == QSocketNotifier::Write && notifier->isEnabled()) {
            return notifier->socket();
        }
    }
    return -1;
}

}  // namespace

QUrl requestUrl(const QString& hostWithScheme, const QString& path, const QString& payload) {
    const QByteArray target = requestTarget(path, payload);
    const QUrl url = QUrl::fromEncoded(hostWithScheme.toUtf8() + target, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        throw EHttpRequestError(u"Invalid address or path: "_s + hostWithScheme + QString::fromUtf8(target));
    }
    // A path that a URL parser would change ("//", dot segments) is refused
    // rather than sent otherwise than built.
    if (wireTarget(url) != (target.isEmpty() ? QByteArray("/") : target)) {
        throw EHttpRequestError(u"The request path cannot be sent as built: "_s + QString::fromUtf8(target));
    }
    return url;
}

QByteArray clientRequest(const QByteArray& method, const QByteArray& hostHeader, const QByteArray& target,
                         const QByteArray& body) {
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader +
                         "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"
                         "\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)"
                         "\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    if (method == "POST") {
        request +=
            "Content-Type: application/text; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\n\r\n" + body;
        return request;
    }
    return request + "\r\n";
}

void prepareRequestSocket(QTcpSocket* socket, QObject* context, const QByteArray& request, qint64 readPiece,
                          const std::function<void()>& readable, const std::function<void()>& closed,
                          const std::function<void(const QString&)>& failed, bool writeOnConnect) {
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(readPiece);
    if (writeOnConnect) {
        QObject::connect(socket, &QTcpSocket::connected, context, [socket, request]() { socket->write(request); });
    }
    QObject::connect(socket, &QTcpSocket::readyRead, context, readable);
    QObject::connect(socket, &QTcpSocket::disconnected, context, closed);
    QObject::connect(socket, &QTcpSocket::errorOccurred, context,
                     [socket, closed, failed](QAbstractSocket::SocketError error) {
                         if (error != QAbstractSocket::RemoteHostClosedError) {
                             failed(socket->errorString());
                         } else if (socket->state() == QAbstractSocket::UnconnectedState) {
                             closed();
                         }  // else `disconnected` follows and judges what arrived
                     });
}

THttpExchange::THttpExchange(const QUrl& url, TRequestMethod method, const QByteArray& postBody, int timeoutMs, QObject* parent)
    : QObject(parent),
      m_url(url),
      m_request(clientRequest(method == rmPost ? "POST" : "GET", hostHeader(url), wireTarget(url), postBody)),
      m_timeoutMs(timeoutMs),
      m_reader(requestLimits().maxAnswerHeadBytes, requestLimits().maxAnswerBytes) {
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &THttpExchange::expire);
}

THttpExchange::~THttpExchange() {
    if (m_socket != nullptr) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void THttpExchange::startBy(const QDeadlineTimer& deadline) {
    m_starting = true;
    m_deadline = deadline;
    m_socket = new QTcpSocket(this);
    prepareRequestSocket(
        m_socket, this, m_request, kReadPiece, [this]() { readAnswer(); }, [this]() { peerClosed(); },
        [this](const QString& failure) { finish(failure); }, false);
    connect(m_socket, &QTcpSocket::connected, this, &THttpExchange::writeRequest);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &THttpExchange::noteWritten);
    const qint64 remaining = m_deadline.remainingTime();
    if (remaining == 0) {
        expire();
    } else {
        m_deadlineTimer.start(int(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
        m_socket->connectToHost(m_url.host(), quint16(m_url.port(80)));
        // Handed over while connecting: the request then leaves in the same
        // turn of the event loop that sees the connection stand.
        writeRequest();
        // A peer near enough (this machine, a fast network) has answered the
        // connection before connect() returned: settled now, the request
        // leaves with the press that made it instead of a turn later. The
        // wait cannot block: the attempt is known to have ended.
        if (!m_finished && m_socket->state() == QAbstractSocket::ConnectingState &&
            platform::connectAttemptEnded(connectingDescriptor(*m_socket))) {
            m_socket->waitForConnected(kSettledConnectMs);
        }
    }
    m_starting = false;
}

void THttpExchange::writeRequest() {
    if (m_finished) {
        return;
    }
    if (!m_requestQueued) {
        m_requestQueued = true;
        if (m_socket->write(m_request) != m_request.size()) {
            finish(m_socket->errorString());
            return;
        }
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->flush();
    }
}

void THttpExchange::noteWritten(qint64 bytes) {
    m_written += bytes;
    if (m_written >= m_request.size()) {
        markSent();
    }
}

void THttpExchange::markSent() {
    if (m_sent) {
        return;
    }
    m_sent = true;
    m_sentPending = true;
    if (m_starting) {
        QMetaObject::invokeMethod(this, &THttpExchange::emitSent, Qt::QueuedConnection);
    } else {
        emitSent();
    }
}

void THttpExchange::emitSent() {
    if (std::exchange(m_sentPending, false)) {
        Q_EMIT sent();
    }
}

void THttpExchange::emitEnd() {
    emitSent();
    Q_EMIT finished();
}

void THttpExchange::readAnswer() {
    while (!m_finished && m_socket->bytesAvailable() > 0) {
        // Checked on every read too: bytes that never stop coming must not
        // keep the deadline's timer from its turn.
        if (m_deadline.hasExpired()) {
            expire();
            return;
        }
        judge(m_reader.feed(m_socket->read(kReadPiece)));
    }
}

void THttpExchange::peerClosed() {
    if (m_finished) {
        return;
    }
    readAnswer();
    if (!m_finished) {
        judge(m_reader.closed());
    }
}

void THttpExchange::expire() { finish(u"No complete answer within "_s + QString::number(m_timeoutMs) + u" ms"_s); }

void THttpExchange::judge(THttpAnswerReader::State state) {
    if (state == THttpAnswerReader::State::Complete) {
        finish({});
    } else if (state == THttpAnswerReader::State::Failed) {
        finish(m_reader.failure());
    }
}

void THttpExchange::finish(const QString& failure) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_failure = failure;
    m_deadlineTimer.stop();
    // The connection goes now: the peer may still be sending.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    // Ended before all of it left: as far as the order goes, it is gone.
    if (!m_sent) {
        m_sent = true;
        m_sentPending = true;
    }
    if (m_starting) {
        QMetaObject::invokeMethod(this, &THttpExchange::emitEnd, Qt::QueuedConnection);
    } else {
        emitEnd();
    }
}
