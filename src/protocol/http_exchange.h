#pragma once

#include "request_limits.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

// A request that could not be made or got no usable answer; the message says why.
class EHttpRequestError : public std::runtime_error {
public:
    explicit EHttpRequestError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// "http://" + address + the request target of `path` and `payload`, parsed
// strictly from its encoded bytes. Throws EHttpRequestError when the address
// is no plain host[:port] or when the target would not go on the wire
// exactly as built (the network layer normalises "//" and dot segments).
QUrl requestUrl(const QString& hostWithScheme, const QString& path, const QString& payload);

// One HTTP request and its answer on the given manager: the client headers
// every request carries, a deadline for the whole exchange, a cap on the
// answer's size. An answer counts only with a status from 200 to 299.
// `finished` is emitted once, possibly from within start().
class THttpExchange final : public QObject {
    Q_OBJECT

public:
    // `method` is rmGet or rmPost (with `postBody`).
    THttpExchange(QNetworkAccessManager& manager, const QUrl& url, TRequestMethod method, const QByteArray& postBody,
                  int timeoutMs, QObject* parent = nullptr);
    ~THttpExchange() override;

    void start();
    bool isFinished() const { return m_finished; }
    // Valid once finished: empty on success, else what went wrong.
    const QString& failure() const { return m_failure; }
    const QByteArray& answer() const { return m_answer; }

Q_SIGNALS:
    void finished();

private:
    void readAnswer();
    void checkAnnouncedSize();
    void complete();
    void abortWith(const QString& reason);

    QNetworkAccessManager& m_manager;
    QNetworkRequest m_request;
    TRequestMethod m_method;
    QByteArray m_postBody;
    int m_timeoutMs;
    qint64 m_maxBytes;
    QNetworkReply* m_reply = nullptr;
    QTimer m_deadline;
    QByteArray m_answer;
    QString m_failure;
    QString m_abortReason;
    bool m_finished = false;
};
