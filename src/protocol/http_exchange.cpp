#include "http_exchange.h"

#include "request_limits.h"
#include "url_codec.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The headers and settings every request carries, made once: a request is
// a copy of it with its own URL.
const QNetworkRequest& requestTemplate() {
    static const QNetworkRequest request = []() {
        QNetworkRequest r;
        r.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
        r.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
        // One request per connection, the answer exactly as sent.
        r.setRawHeader("Connection", "close");
        r.setRawHeader("Accept-Encoding", "identity");
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        return r;
    }();
    return request;
}

QNetworkRequest clientRequest(const QUrl& url, TRequestMethod method) {
    QNetworkRequest request = requestTemplate();
    request.setUrl(url);
    if (method == rmPost) {
        request.setRawHeader("Content-Type", "application/text; charset=utf-8");
    }
    return request;
}

QString tooLarge(qint64 maxBytes) { return u"Answer larger than "_s + QString::number(maxBytes) + u" bytes"_s; }

}  // namespace

QUrl requestUrl(const QString& hostWithScheme, const QString& path, const QString& payload) {
    const QByteArray target = requestTarget(path, payload);
    const QUrl url = QUrl::fromEncoded(hostWithScheme.toUtf8() + target, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        throw EHttpRequestError(u"Invalid address or path: "_s + hostWithScheme + QString::fromUtf8(target));
    }
    // The form the network layer puts in the request line.
    QUrl::FormattingOptions wire =
        QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded;
    if (!url.path().isEmpty()) {
        wire |= QUrl::NormalizePathSegments;
    }
    const QByteArray sent = url.path().isEmpty() ? '/' + url.toEncoded(wire) : url.toEncoded(wire);
    if (sent != (target.isEmpty() ? QByteArray("/") : target)) {
        throw EHttpRequestError(u"The request path cannot be sent as built: "_s + QString::fromUtf8(target));
    }
    return url;
}

THttpExchange::THttpExchange(QNetworkAccessManager& manager, const QUrl& url, TRequestMethod method,
                             const QByteArray& postBody, int timeoutMs, QObject* parent)
    : QObject(parent),
      m_manager(manager),
      m_request(clientRequest(url, method)),
      m_method(method),
      m_postBody(postBody),
      m_timeoutMs(timeoutMs),
      m_maxBytes(requestLimits().maxAnswerBytes) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this]() { abortWith(u"No complete answer within "_s + QString::number(m_timeoutMs) + u" ms"_s); });
}

THttpExchange::~THttpExchange() {
    if (m_reply != nullptr) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void THttpExchange::start() {
    m_reply = m_method == rmPost ? m_manager.post(m_request, m_postBody) : m_manager.get(m_request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &THttpExchange::checkAnnouncedSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &THttpExchange::readAnswer);
    connect(m_reply, &QNetworkReply::finished, this, &THttpExchange::complete);
    m_deadline.start(m_timeoutMs);
}

void THttpExchange::readAnswer() {
    if (m_reply == nullptr || !m_abortReason.isEmpty()) {
        return;
    }
    m_answer += m_reply->readAll();
    if (m_answer.size() > m_maxBytes) {
        abortWith(tooLarge(m_maxBytes));
    }
}

void THttpExchange::checkAnnouncedSize() {
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBytes) {
        abortWith(tooLarge(m_maxBytes));
    }
}

void THttpExchange::abortWith(const QString& reason) {
    if (m_reply == nullptr || m_finished || !m_abortReason.isEmpty()) {
        return;
    }
    m_abortReason = reason;
    m_reply->abort();  // finishes the reply, which completes the exchange
}

void THttpExchange::complete() {
    if (m_finished || m_reply == nullptr) {
        return;
    }
    m_deadline.stop();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!m_abortReason.isEmpty()) {
        m_failure = m_abortReason;
    } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason =
            QString::fromLatin1(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        m_failure = u"HTTP/1.1 "_s + QString::number(status.toInt()) + u' ' + reason;
    } else if (m_reply->error() != QNetworkReply::NoError) {
        m_failure = m_reply->errorString();
    } else if (!status.isValid()) {
        m_failure = u"No HTTP answer"_s;
    } else {
        m_answer += m_reply->readAll();
        if (m_answer.size() > m_maxBytes) {
            m_failure = tooLarge(m_maxBytes);
        }
    }
    if (!m_failure.isEmpty()) {
        m_answer.clear();
    }
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    m_finished = true;
    Q_EMIT finished();
}
