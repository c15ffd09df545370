#pragma once

#include "http_answer_reader.h"
#include "request_limits.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <stdexcept>

class QTcpSocket;

// A request that could not be made or got no usable answer; the message says why.
class EHttpRequestError : public std::runtime_error {
public:
    explicit EHttpRequestError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// "http://" + address + the request target of `path` and `payload`, parsed
// strictly from its encoded bytes. Throws EHttpRequestError when the address
// is no plain host[:port] or when the target would not go on the wire
// exactly as built (a "//" or a dot segment in the path).
QUrl requestUrl(const QString& hostWithScheme, const QString& path, const QString& payload);

// The bytes of a request as every request of this program sends it: the
// request line, Host, the two client headers, the connection closed after
// the answer; a POST carries `body` as URL-encoded text.
QByteArray clientRequest(const QByteArray& method, const QByteArray& hostHeader, const QByteArray& target,
                         const QByteArray& body = {});

// Makes `socket` ready for one request whose connections live on `context`:
// no proxy (players are on the local network), at most `readPiece` bytes held
// at a time, `request` written once connected (unless `writeOnConnect` is
// false: the caller writes it); `readable` when bytes have come, `closed`
// when the peer has closed the connection, `failed` with the reason of any
// other failure.
void prepareRequestSocket(QTcpSocket* socket, QObject* context, const QByteArray& request, qint64 readPiece,
                          const std::function<void()>& readable, const std::function<void()>& closed,
                          const std::function<void(const QString&)>& failed, bool writeOnConnect = true);

// One HTTP/1.1 request and its answer on a connection of its own. It ends
// by its deadline whatever the peer sends or withholds, and its answer is
// bounded while it arrives (request_limits.h); an answer counts only with a
// status from 200 to 299. Redirects are not followed, nothing is kept from
// one exchange to the next. The request is handed to the connection as it
// is started and leaves the moment the connection stands: within start()
// when the peer took the connection at once. `sent` is emitted
// once, when the whole request is on the wire or the exchange ended before
// that; `finished` once, after it. Neither is emitted from within start().
class THttpExchange final : public QObject {
    Q_OBJECT

public:
    // `method` is rmGet or rmPost (with `postBody`); `url` comes from
    // requestUrl(). The deadline lies `timeoutMs` after the start.
    THttpExchange(const QUrl& url, TRequestMethod method, const QByteArray& postBody, int timeoutMs, QObject* parent = nullptr);
    ~THttpExchange() override;

    void start() { startBy(QDeadlineTimer(m_timeoutMs, Qt::PreciseTimer)); }
    // Starts with a deadline of the caller's, which may lie nearer.
    void startBy(const QDeadlineTimer& deadline);
    // Valid once finished: empty on success, else what went wrong.
    const QString& failure() const { return m_failure; }
    const QByteArray& answer() const { return m_reader.body(); }
    // The whole request has left (or the exchange has ended).
    bool isSent() const { return m_sent; }

Q_SIGNALS:
    void sent();
    void finished();

private:
    void writeRequest();
    void noteWritten(qint64 bytes);
    void markSent();
    void emitSent();
    void emitEnd();
    void readAnswer();
    void peerClosed();
    void expire();
    void judge(THttpAnswerReader::State state);
    void finish(const QString& failure);

    QUrl m_url;
    QByteArray m_request;
    int m_timeoutMs;
    QTcpSocket* m_socket = nullptr;
    QDeadlineTimer m_deadline;
    QTimer m_deadlineTimer;
    THttpAnswerReader m_reader;
    QString m_failure;
    qint64 m_written = 0;
    bool m_requestQueued = false;
    bool m_sent = false;
    bool m_sentPending = false;  // reached while starting; emitted from the event loop
    bool m_finished = false;
    bool m_starting = false;
};
