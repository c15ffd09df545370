#include "discovery_probe.h"

#include <QNetworkProxy>
#include <QTcpSocket>

TDiscoveryProbe::TDiscoveryProbe(const QHostAddress& address, quint16 port, const QByteArray& requestBytes,
                                 qint64 maxAnswerBytes, QObject* parent)
    : QObject(parent),
      m_address(address),
      m_port(port),
      m_request(requestBytes),
      m_maxBytes(maxAnswerBytes),
      m_socket(new QTcpSocket(this)) {
    m_socket->setProxy(QNetworkProxy::NoProxy);  // players are on the local network
    connect(m_socket, &QTcpSocket::connected, this, [this]() { m_socket->write(m_request); });
    connect(m_socket, &QTcpSocket::readyRead, this, [this]() {
        m_received += m_socket->readAll();
        if (m_received.size() > m_maxBytes) {
            finish(false);
            return;
        }
        const Parse state = parse(false);
        if (state != Parse::NeedMore) {
            finish(state == Parse::Complete);
        }
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this]() {
        m_received += m_socket->readAll();
        finish(m_received.size() <= m_maxBytes && parse(true) == Parse::Complete);
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError && m_socket->state() != QAbstractSocket::UnconnectedState) {
            return;  // `disconnected` follows and judges what arrived
        }
        if (error == QAbstractSocket::RemoteHostClosedError) {
            finish(m_received.size() <= m_maxBytes && parse(true) == Parse::Complete);
            return;
        }
        finish(false);
    });
}

TDiscoveryProbe::~TDiscoveryProbe() {
    m_socket->disconnect(this);
    m_socket->abort();
}

void TDiscoveryProbe::start() {
    m_starting = true;
    m_socket->connectToHost(m_address, m_port);
    m_starting = false;
}

QByteArray TDiscoveryProbe::requestFor(const QByteArray& hostHeader, const QByteArray& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: " + hostHeader +
           "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"
           "\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nConnection: close\r\n\r\n";
}

void TDiscoveryProbe::finish(bool success) {
    if (m_done) {
        return;
    }
    m_done = true;
    m_succeeded = success;
    if (!success) {
        m_body.clear();
    }
    m_socket->disconnect(this);
    m_socket->abort();  // the descriptor goes now, not when the object is deleted
    m_received.clear();
    // A connection can fail inside connectToHost(); the owner hears of it
    // from the event loop all the same.
    QMetaObject::invokeMethod(
        this, [this]() { Q_EMIT finished(this); }, Qt::QueuedConnection);
}

TDiscoveryProbe::Parse TDiscoveryProbe::parse(bool connectionClosed) {
    if (!m_received.startsWith(QByteArray("HTTP/").left(m_received.size()))) {
        return Parse::Broken;  // no HTTP answer at all
    }
    const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return connectionClosed ? Parse::Broken : Parse::NeedMore;
    }
    const QList<QByteArray> head = m_received.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = head.first().trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.value(1).toInt(&ok);
    if (!ok || status < 200 || status > 299) {
        return Parse::Broken;
    }
    qint64 length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray& line = head.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                return Parse::Broken;
            }
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        }
    }
    const qsizetype bodyAt = headEnd + 4;
    if (chunked) {
        bool broken = false;
        if (decodeChunked(m_received.mid(bodyAt), m_body, broken)) {
            return Parse::Complete;
        }
        return broken || connectionClosed ? Parse::Broken : Parse::NeedMore;
    }
    if (length >= 0) {
        if (m_received.size() - bodyAt >= length) {
            m_body = m_received.mid(bodyAt, length);
            return Parse::Complete;
        }
        return connectionClosed ? Parse::Broken : Parse::NeedMore;
    }
    if (connectionClosed) {  // the body runs to the end of the connection
        m_body = m_received.mid(bodyAt);
        return Parse::Complete;
    }
    return Parse::NeedMore;
}

bool decodeChunked(const QByteArray& encoded, QByteArray& decoded, bool& broken) {
    decoded.clear();
    broken = false;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = encoded.indexOf("\r\n", at);
        if (lineEnd < 0) {
            return false;
        }
        QByteArray sizeText = encoded.mid(at, lineEnd - at);
        const qsizetype extension = sizeText.indexOf(';');
        if (extension >= 0) {
            sizeText.truncate(extension);
        }
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            broken = true;
            return false;
        }
        at = lineEnd + 2;
        if (size == 0) {
            return true;  // trailers, if any, are of no interest
        }
        if (encoded.size() < at + size + 2) {
            return false;
        }
        decoded += encoded.mid(at, size);
        at += size + 2;
    }
}
