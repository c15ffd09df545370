#include "request_guard.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

// Bytes of a refused body read and dropped so that the client sees the
// error reply instead of a reset; beyond this the connection is cut.
constexpr qint64 kMaxDrainBytes = 64 * 1024 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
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

bool isTokenChar(char c) { return c > 0x20 && c < 0x7f && !QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c); }

bool isToken(QByteArrayView text) { return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar); }

}  // namespace

QByteArray serverErrorReply(int status) {
    const QByteArray reason = reasonPhrase(status);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(reason.size()) +
           "\r\nConnection: close\r\n\r\n" + reason;
}

TRequestGuard::TRequestGuard(QTcpSocket* socket, const TServerLimits& limits)
    : QObject(socket), m_socket(socket), m_limits(limits) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_limits.idleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, [this]() { m_socket->abort(); });
    // Connected before the HTTP server's own reader, so it sees each byte first.
    connect(m_socket, &QTcpSocket::readyRead, this, &TRequestGuard::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this]() { m_idle.start(); });
    m_idle.start();
}

bool TRequestGuard::isHttp10(const QTcpSocket* socket) { return socket->property("qarnHttp10").toBool(); }

void TRequestGuard::onReadyRead() {
    m_idle.start();
    if (m_refused) {
        drain();
        return;
    }
    // The bytes the HTTP server has not read yet: exactly the new ones.
    scan(m_socket->peek(m_socket->bytesAvailable()));
}

void TRequestGuard::scan(const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size() && !m_refused) {
        if (m_bodyLeft > 0) {
            const qint64 take = std::min<qint64>(m_bodyLeft, bytes.size() - at);
            m_bodyLeft -= take;
            at += take;
            continue;
        }
        // Blank lines between requests are allowed and skipped.
        if (m_head.isEmpty()) {
            while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) {
                ++at;
            }
            if (at == bytes.size()) {
                break;
            }
        }
        const qsizetype before = m_head.size();
        m_head.append(bytes.constData() + at, bytes.size() - at);
        const qsizetype crlf = m_head.indexOf("\r\n\r\n");
        const qsizetype lf = m_head.indexOf("\n\n");
        qsizetype end = -1;
        qsizetype endLength = 0;
        if (crlf >= 0 && (lf < 0 || crlf < lf)) {
            end = crlf;
            endLength = 4;
        } else if (lf >= 0) {
            end = lf;
            endLength = 2;
        }
        if (end < 0) {
            if (m_head.size() > m_limits.maxHeaderBytes) {
                refuse(431);
            }
            return;
        }
        if (end + endLength > m_limits.maxHeaderBytes) {
            refuse(431);
            return;
        }
        at += end + endLength - before;
        const int status = checkHead(m_head.left(end));
        m_head.clear();
        if (status != 0) {
            if (m_drainLeft > 0) {
                m_drainLeft += at;  // the head's bytes still wait in the socket too
            }
            refuse(status);
            return;
        }
        m_bodyLeft = m_contentLength;
        if (m_expectContinue && m_contentLength > 0) {
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
    }
}

int TRequestGuard::checkHead(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    const QList<QByteArray> parts = lines.value(0).split(' ');
    if (parts.size() != 3) {
        return 400;
    }
    const QByteArray& method = parts[0];
    const QByteArray& target = parts[1];
    const QByteArray& version = parts[2];
    if (!isToken(method)) {
        return 400;
    }
    if (target.isEmpty() || target[0] != '/' ||
        !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; })) {
        return 400;
    }
    if (!version.startsWith("HTTP/")) {
        return 400;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return 505;
    }
    if (method != "GET" && method != "POST" && method != "HEAD") {
        return 501;
    }
    m_socket->setProperty("qarnHttp10", version == "HTTP/1.0");
    m_contentLength = 0;
    m_expectContinue = false;
    bool haveLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
            return 400;
        }
        const QByteArray name = line.first(colon).toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = !value.isEmpty() &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 length = ok && value.size() <= 18 ? value.toLongLong(&ok) : -1;
            if (!ok || length < 0 || (haveLength && length != m_contentLength)) {
                return value.size() > 18 && ok ? 413 : 400;
            }
            haveLength = true;
            m_contentLength = length;
        } else if (name == "transfer-encoding") {
            return 411;
        } else if (name == "expect") {
            m_expectContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        }
    }
    if (m_contentLength > m_limits.maxBodyBytes) {
        m_drainLeft = m_contentLength <= kMaxDrainBytes && !m_expectContinue ? m_contentLength : 0;
        return 413;
    }
    return 0;
}

void TRequestGuard::refuse(int status) {
    m_refused = true;
    // Nobody else reads this connection from now on: the request has no effect.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_socket, &QTcpSocket::readyRead, this, &TRequestGuard::onReadyRead);
    if (m_socket->isTransactionStarted()) {
        m_socket->commitTransaction();
    }
    m_socket->write(serverErrorReply(status));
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

TGuardedTcpServer::TGuardedTcpServer(const TServerLimits& limits, QObject* parent)
    : QTcpServer(parent), m_limits(limits) {}

void TGuardedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (m_open >= m_limits.maxConnections) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(serverErrorReply(503));
        socket->disconnectFromHost();
        return;
    }
    ++m_open;
    connect(socket, &QObject::destroyed, this, [this]() { --m_open; });
    new TRequestGuard(socket, m_limits);
    addPendingConnection(socket);
}
