#include "discovery_probe.h"

#include "http_exchange.h"
#include "request_limits.h"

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
    prepareRequestSocket(
        m_socket, this, m_request, kReadPiece, [this]() { readAnswer(); }, [this]() { peerClosed(); },
        [this](const QString&) { finish(false); });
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
