#include "discovery_probe.h"

#include "http_exchange.h"
#include "request_limits.h"

#include <QNetworkProxy>
#include <QTcpSocket>

namespace {

// What is read from the connection at a time, so that a thousand probes of
// peers that send without end hold little each.
constexpr qint64 kReadPiece = 16 * 1024;

}  // namespace

TDiscoveryProbe::TDiscoveryProbe(const QHostAddress& address, quint16 port, const QByteArray& requestBytes,
                                 qint64 maxAnswerBytes, QObject* parent)
    : QObject(parent),
      m_address(address),
      m_port(port),
      m_request(requestBytes),
      m_socket(new QTcpSocket(this)),
      m_reader(requestLimits().maxAnswerHeadBytes, maxAnswerBytes) {
    m_socket->setProxy(QNetworkProxy::NoProxy);  // players are on the local network
    m_socket->setReadBufferSize(kReadPiece);
    connect(m_socket, &QTcpSocket::connected, this, [this]() { m_socket->write(m_request); });
    connect(m_socket, &QTcpSocket::readyRead, this, &TDiscoveryProbe::readAnswer);
    connect(m_socket, &QTcpSocket::disconnected, this, &TDiscoveryProbe::peerClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            if (m_socket->state() == QAbstractSocket::UnconnectedState) {
                peerClosed();
            }
            return;  // otherwise `disconnected` follows and judges what arrived
        }
        finish(false);
    });
}

TDiscoveryProbe::~TDiscoveryProbe() {
    m_socket->disconnect(this);
    m_socket->abort();
}

void TDiscoveryProbe::start() { m_socket->connectToHost(m_address, m_port); }

QByteArray TDiscoveryProbe::requestFor(const QByteArray& hostHeader, const QByteArray& target) {
    return clientRequest("GET", hostHeader, target);
}

void TDiscoveryProbe::readAnswer() {
    while (!m_done && m_socket->bytesAvailable() > 0) {
        const THttpAnswerReader::State state = m_reader.feed(m_socket->read(kReadPiece));
        if (state != THttpAnswerReader::State::NeedMore) {
            finish(state == THttpAnswerReader::State::Complete);
        }
    }
}

void TDiscoveryProbe::peerClosed() {
    readAnswer();
    if (!m_done) {
        finish(m_reader.closed() == THttpAnswerReader::State::Complete);
    }
}

void TDiscoveryProbe::finish(bool success) {
    if (m_done) {
        return;
    }
    m_done = true;
    m_succeeded = success;
    m_socket->disconnect(this);
    m_socket->abort();  // the descriptor goes now, not when the object is deleted
    // A connection can fail inside connectToHost(); the owner hears of it
    // from the event loop all the same.
    QMetaObject::invokeMethod(
        this, [this]() { Q_EMIT finished(this); }, Qt::QueuedConnection);
}
