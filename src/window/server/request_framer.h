#pragma once

#include "server_limits.h"
#include "site_check.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// Splits the bytes a client sends on one connection into requests, by the
// same rules as the HTTP server reads them, and checks each head as soon as
// it is complete: a head beyond the header bound (431), a malformed request
// line or header (400), a version other than HTTP/1.0 and 1.1 (505), a method
// other than GET, POST and HEAD (501), a body without a length (411) or one
// beyond the body bound (413), an HTTP/1.1 request without exactly one Host
// or any request with two (400). Told which server it reads for, it also
// refuses a request from a web page of another site or for a host name that
// is not this computer's (403, see site_check.h), and then one that asks to
// switch to WebSocket (501). Each byte is looked at once, however the bytes
// are cut into pieces. After a refusal it takes nothing more.
class TRequestFramer {
public:
    explicit TRequestFramer(const TServerLimits& limits) : m_limits(limits) {}
    // Turns on the checks of Origin and Host against this server.
    void setThisServer(const TThisServer& server) { m_thisServer = server; }

    enum class TPhase { Between, Head, Body };

    // A whole request: where it ends in the stream, and whether it was HTTP/1.0.
    struct TRequest {
        qint64 end = 0;
        bool http10 = false;
    };

    // Takes the next bytes of the stream (nothing after a refusal).
    void feed(QByteArrayView bytes);
    // The requests completed since the last call, in stream order.
    QList<TRequest> takeCompleted();
    // Whether the head completed last asked for "100-continue" (asked once).
    bool takeContinue();

    TPhase phase() const { return m_phase; }
    // Bytes taken so far: the stream offset of the next byte.
    qint64 position() const { return m_position; }
    qint64 bodyLength() const { return m_bodyLength; }
    qint64 bodyLeft() const { return m_bodyLeft; }
    // 0, or the status that refuses the request being read.
    int refusal() const { return m_refusal; }
    // For a refused body: the stream offset up to which its bytes are read
    // and dropped, so that the client sees the error reply; -1 for none.
    qint64 drainEnd() const { return m_drainEnd; }
    // For a 403: the header that refused the request and its value, as sent.
    QByteArray refusalDetail() const { return m_refusalDetail; }

private:
    void takeHeadBytes(QByteArrayView bytes, qsizetype* at);
    // The status that refuses `head` (without its closing blank line), or 0.
    int checkHead(const QByteArray& head);
    // After checkHead: the status that refuses a request from elsewhere, or 0.
    int checkSite(QByteArrayView targetAuthority);
    // `headSize`: the head's bytes before its closing blank line; `endOfHead`:
    // the stream offset just past that line.
    void completeHead(qsizetype headSize, qint64 endOfHead);
    void completeRequest(qint64 end);

    TServerLimits m_limits;
    TPhase m_phase = TPhase::Between;
    qint64 m_position = 0;
    QByteArray m_head;             // the head read so far, never beyond the header bound
    qsizetype m_lineStart = 0;     // where the current line of the head starts
    bool m_requestLineDone = false;
    qint64 m_bodyLength = 0;
    qint64 m_bodyLeft = 0;
    bool m_http10 = false;
    bool m_expectContinue = false;
    bool m_continue = false;
    int m_refusal = 0;
    qint64 m_drainEnd = -1;
    std::optional<TThisServer> m_thisServer;
    // What the last head said of where it comes from.
    QList<QByteArray> m_hosts;
    QList<QByteArray> m_origins;
    QByteArray m_targetAuthority;  // of an absolute-form target
    bool m_webSocket = false;
    QByteArray m_refusalDetail;
    QList<TRequest> m_completed;
};
