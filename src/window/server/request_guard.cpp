#include "request_guard.h"

#include "guarded_tcp_server.h"

#include <QHostInfo>
#include <QTcpSocket>

#include <algorithm>
#include <climits>

namespace {

const char* const kHttp10Property = "qarnHttp10";

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Error";
    }
}

}  // namespace

QByteArray serverErrorReply(int status) {
    const QByteArray reason = reasonPhrase(status);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(reason.size()) +
           "\r\nConnection: close\r\n\r\n" + reason;
}

TRequestGuard::TRequestGuard(QTcpSocket* socket, TGuardedTcpServer* server, const TServerLimits& limits)
    : QObject(socket), m_socket(socket), m_server(server), m_limits(limits), m_framer(limits) {
    m_framer.setThisServer({socket->localAddress(), socket->localPort(), QHostInfo::localHostName()});
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &TRequestGuard::onDeadline);
    // Connected before the HTTP server's own reader, so it sees each byte first.
    connect(m_socket, &QTcpSocket::readyRead, this, &TRequestGuard::beforeHttpServer);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this]() {
        if (m_state == TState::Reading && m_framer.phase() == TRequestFramer::TPhase::Between) {
            onPhaseChanged();  // replies going out keep an idle connection alive
        }
        updateReading();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &TRequestGuard::forgetConnection);
    onPhaseChanged();
    updateReading();
}

TRequestGuard::~TRequestGuard() { forgetConnection(); }

bool TRequestGuard::isHttp10(const QTcpSocket* socket) { return socket->property(kHttp10Property).toBool(); }

void TRequestGuard::watchAfterHttpServer() {
    connect(m_socket, &QTcpSocket::readyRead, this, &TRequestGuard::afterHttpServer);
}

// A connection whose request waits its turn at the command server has its
// signals blocked until then (TCommandServer): it is not idle either.
bool TRequestGuard::isWaitingForItsTurn() const { return m_socket->signalsBlocked(); }

bool TRequestGuard::canGiveWay() const {
    return m_waiting.isEmpty() && !m_serving.contains(true) && !isWaitingForItsTurn();
}

qint64 TRequestGuard::nowMs() const { return m_server.isNull() ? steadyNowMs() : m_server->nowMs(); }

qint64 TRequestGuard::holdingScore() const {
    // Bytes times the time they have been held: "+ 1" so that any bytes
    // weigh more than none.
    return m_held == 0 ? 0 : m_held * (std::max<qint64>(0, nowMs() - m_heldSince) + 1);
}

qint64 TRequestGuard::staleSinceMs() const {
    if (m_state == TState::Reading && m_framer.phase() == TRequestFramer::TPhase::Body &&
        m_limits.minBodyBytesPerSecond > 0) {
        return m_staleSince + (m_framer.bodyLength() - m_framer.bodyLeft()) * 1000 / m_limits.minBodyBytesPerSecond;
    }
    return m_staleSince;
}

void TRequestGuard::giveWay() {
    forgetConnection();
    // Nobody reads it any more; this may come while it is being read.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    m_socket->abort();
}

void TRequestGuard::forgetConnection() {
    if (!m_server.isNull()) {
        m_server->forget(this);
    }
    m_held = 0;
}

bool TRequestGuard::noteHeld() {
    // The socket keeps the bytes of the requests not yet served, and the
    // HTTP server copies what it has read of them: each byte counts twice.
    const qint64 held = 2 * (m_seenEnd - m_heldFrom);
    if (held == m_held) {
        return true;
    }
    if (m_held == 0) {
        m_heldSince = nowMs();
    }
    const qint64 before = std::exchange(m_held, held);
    return m_server.isNull() || m_server->holdBytes(this, before, held);
}

void TRequestGuard::beforeHttpServer() {
    if (m_state == TState::Refused) {
        drain();
        return;
    }
    const qint64 unread = m_socket->bytesAvailable();
    const qint64 end = m_serverPos + unread;
    if (end > m_seenEnd) {
        if (!m_server.isNull()) {
            m_server->noteBytes(end - m_seenEnd, 0);
        }
        m_seenEnd = end;
    }
    // With a whole request waiting, the HTTP server reads that one and no
    // further; the bytes behind it are looked at when it comes to them.
    if (m_waiting.isEmpty() && m_pendingRefusal == 0) {
        scan(unread);
    }
    bool serves = false;
    if (!m_waiting.isEmpty()) {
        const TRequestFramer::TRequest next = m_waiting.takeFirst();
        m_serverPos = next.end;
        m_heldFrom = next.end;
        m_socket->setProperty(kHttp10Property, next.http10);
        serves = true;
    } else if (m_pendingRefusal != 0) {
        refuse(m_pendingRefusal);
        return;
    } else {
        m_serverPos = end;
    }
    if (!noteHeld()) {
        return;  // gave way to hold less
    }
    m_serving.append(serves);
    updateReading();
}

void TRequestGuard::afterHttpServer() {
    if (!m_serving.isEmpty()) {
        m_serving.removeLast();
    }
    updateReading();
}

void TRequestGuard::scan(qint64 unread) {
    const qint64 from = m_framer.position() - m_serverPos;
    if (unread <= from) {
        return;
    }
    const QByteArray bytes = m_socket->peek(unread);
    const TRequestFramer::TPhase phase = m_framer.phase();
    m_framer.feed(QByteArrayView(bytes).sliced(from));
    const QList<TRequestFramer::TRequest> completed = m_framer.takeCompleted();
    m_waiting += completed;
    if (!m_server.isNull()) {
        m_server->noteBytes(0, bytes.size() + (bytes.size() - from));  // copied, then the new ones looked at
        m_server->noteWaiting(int(m_waiting.size()));
    }
    if (m_framer.takeContinue()) {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (m_framer.refusal() != 0) {
        m_pendingRefusal = m_framer.refusal();
    } else if (!completed.isEmpty() || m_framer.phase() != phase) {
        onPhaseChanged();
    }
}

void TRequestGuard::onPhaseChanged() {
    m_staleSince = nowMs();
    switch (m_framer.phase()) {
        case TRequestFramer::TPhase::Between:
            m_deadline.start(m_limits.idleTimeoutMs);
            break;
        case TRequestFramer::TPhase::Head:
            // Counted from the head's first byte, whatever comes after it.
            m_deadline.start(m_limits.headTimeoutMs);
            break;
        case TRequestFramer::TPhase::Body: {
            const qint64 forRate = m_limits.minBodyBytesPerSecond > 0
                                       ? m_framer.bodyLength() * 1000 / m_limits.minBodyBytesPerSecond
                                       : 0;
            m_deadline.start(int(std::min<qint64>(m_limits.headTimeoutMs + forRate, INT_MAX)));
            break;
        }
    }
}

void TRequestGuard::onDeadline() {
    if (m_state == TState::Refused) {
        m_socket->abort();
        return;
    }
    if (m_framer.phase() == TRequestFramer::TPhase::Between) {
        if (m_waiting.isEmpty() && !isWaitingForItsTurn()) {
            m_socket->abort();
        } else {
            onPhaseChanged();  // its requests are still being served
        }
        return;
    }
    // A head or a body that came too slowly.
    if (m_waiting.isEmpty()) {
        refuse(408);
    } else {
        m_pendingRefusal = 408;
    }
}

void TRequestGuard::refuse(int status) {
    m_state = TState::Refused;
    m_serving.clear();
    m_staleSince = nowMs();
    m_deadline.start(m_limits.headTimeoutMs);  // a slow reader of the reply does not keep its place
    // Nobody else reads this connection from now on: the request has no effect.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_socket, &QTcpSocket::readyRead, this, &TRequestGuard::beforeHttpServer);
    if (m_socket->isTransactionStarted()) {
        m_socket->commitTransaction();
    }
    m_socket->write(serverErrorReply(status));
    if (status == 403 && !m_server.isNull()) {
        m_server->noteRefusedSite(m_framer.refusalDetail(), m_socket->peerAddress());
    }
    const qint64 drainEnd = status == m_framer.refusal() ? m_framer.drainEnd() : -1;
    m_drainLeft = std::max<qint64>(0, drainEnd - m_serverPos);
    updateReading();
    if (m_drainLeft > 0) {
        drain();
    } else {
        m_socket->disconnectFromHost();
    }
}

void TRequestGuard::drain() {
    const QByteArray dropped = m_socket->read(std::min<qint64>(m_drainLeft, m_socket->bytesAvailable()));
    m_drainLeft -= dropped.size();
    if (m_drainLeft <= 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->disconnectFromHost();
    }
}

void TRequestGuard::updateReading() {
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    qint64 size = m_limits.readChunkBytes;
    bool backlogged = false;
    if (m_state == TState::Reading) {
        if (m_socket->bytesToWrite() > m_limits.maxReplyBacklogBytes) {
            size = 1;  // the socket reads nothing more while it holds anything
            backlogged = true;
        } else {
            // The socket keeps the bytes of the request the HTTP server is
            // reading until that request is whole: room for them, and for
            // at most two reads more, so that what all connections hold is
            // counted (TGuardedTcpServer::holdBytes) before it grows far.
            const qint64 need = m_waiting.isEmpty() && m_framer.phase() == TRequestFramer::TPhase::Body
                                    ? std::min(m_framer.bodyLeft(), m_limits.readChunkBytes)
                                    : 0;
            size = (m_serverPos - m_heldFrom) + need + m_limits.readChunkBytes;
        }
    }
    if (backlogged && !m_backlogged && !m_server.isNull()) {
        m_server->noteBacklogged();
    }
    m_backlogged = backlogged;
    m_socket->setReadBufferSize(size);
}
