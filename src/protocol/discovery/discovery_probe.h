#pragma once

#include "http_answer_reader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QTcpSocket;

// One discovery probe: an HTTP/1.1 GET on a connection of its own, its
// answer bounded while it arrives as every answer is, the body to
// `maxAnswerBytes`. Lighter than the general transport, so that a thousand
// can be in flight at once; its owner keeps the deadlines of all of them and
// calls expire() when one has passed. The answer counts only with a status
// from 200 to 299. `finished` is emitted once, never from within start().
class TDiscoveryProbe final : public QObject {
    Q_OBJECT

public:
    TDiscoveryProbe(const QHostAddress& address, quint16 port, const QByteArray& requestBytes, qint64 maxAnswerBytes,
                    QObject* parent = nullptr);
    ~TDiscoveryProbe() override;

    void start();
    // The deadline has passed: the probe fails now.
    void expire() { finish(false); }
    bool succeeded() const { return m_succeeded; }
    // The answer's body, valid once finished with success.
    QByteArray body() const { return m_succeeded ? m_reader.body() : QByteArray(); }

    // The request a probe sends: GET `target` with the headers every request
    // of this program carries, the connection closed after the answer.
    static QByteArray requestFor(const QByteArray& hostHeader, const QByteArray& target);

Q_SIGNALS:
    void finished(TDiscoveryProbe* probe);

private:
    void readAnswer();
    void peerClosed();
    void finish(bool success);

    QHostAddress m_address;
    quint16 m_port;
    QByteArray m_request;
    QTcpSocket* m_socket;
    THttpAnswerReader m_reader;
    bool m_succeeded = false;
    bool m_done = false;
};
