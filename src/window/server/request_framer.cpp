#include "request_framer.h"

#include <algorithm>
#include <utility>

namespace {

// Bytes of a refused body read and dropped so that the client sees the
// error reply instead of a reset; beyond this the connection is cut.
constexpr qint64 kMaxDrainBytes = 64 * 1024 * 1024;

bool isTokenChar(char c) { return c > 0x20 && c < 0x7f && !QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c); }

bool isToken(QByteArrayView text) { return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar); }

// A request target in origin form ("/?TEXT") or, as a client that speaks to
// a proxy sends it, in absolute form ("http://host:3210/?TEXT").
// The authority of an absolute-form target, empty for an origin-form one.
QByteArrayView targetAuthority(QByteArrayView target) {
    if (target.startsWith('/')) {
        return {};
    }
    const QByteArrayView rest = target.sliced(7);  // "http://", checked by isAcceptedTarget
    return rest.first(std::find_if(rest.begin(), rest.end(), [](char c) { return c == '/' || c == '?'; }) -
                      rest.begin());
}

bool isAcceptedTarget(QByteArrayView target) {
    if (target.isEmpty() || !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; })) {
        return false;
    }
    if (target.front() == '/') {
        return true;
    }
    const QByteArrayView scheme("http://");
    if (target.size() <= scheme.size() || target.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0) {
        return false;
    }
    // The authority (host and port) must be there; the path may be empty.
    const QByteArrayView rest = target.sliced(scheme.size());
    const auto authorityEnd = std::find_if(rest.begin(), rest.end(), [](char c) { return c == '/' || c == '?'; });
    return authorityEnd != rest.begin();
}

}  // namespace

void TRequestFramer::feed(QByteArrayView bytes) {
    qsizetype at = 0;
    while (at < bytes.size() && m_refusal == 0) {
        switch (m_phase) {
            case TPhase::Between:
                // Blank lines between requests are allowed and skipped.
                while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) {
                    ++at;
                }
                if (at < bytes.size()) {
                    m_phase = TPhase::Head;
                    m_head.clear();
                    m_lineStart = 0;
                    m_requestLineDone = false;
                }
                break;
            case TPhase::Head:
                takeHeadBytes(bytes, &at);
                break;
            case TPhase::Body: {
                const qint64 take = std::min<qint64>(m_bodyLeft, bytes.size() - at);
                m_bodyLeft -= take;
                at += take;
                if (m_bodyLeft == 0) {
                    completeRequest(m_position + at);
                }
                break;
            }
        }
    }
    m_position += at;
}

void TRequestFramer::takeHeadBytes(QByteArrayView bytes, qsizetype* at) {
    // One line at a time: the head ends with its first empty line (a line
    // feed, or a carriage return and a line feed, after the request line).
    const qsizetype lineFeed = bytes.indexOf('\n', *at);
    const qsizetype stop = lineFeed < 0 ? bytes.size() : lineFeed + 1;
    if (m_head.size() + (stop - *at) > m_limits.maxHeaderBytes) {
        m_refusal = 431;
        return;
    }
    m_head.append(bytes.sliced(*at, stop - *at));
    *at = stop;
    if (lineFeed < 0) {
        return;
    }
    QByteArrayView line = QByteArrayView(m_head).sliced(m_lineStart, m_head.size() - 1 - m_lineStart);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    const qsizetype lineStart = m_lineStart;
    m_lineStart = m_head.size();
    if (!m_requestLineDone) {
        m_requestLineDone = true;
    } else if (line.isEmpty()) {
        completeHead(lineStart, m_position + *at);
    }
}

void TRequestFramer::completeHead(qsizetype headSize, qint64 endOfHead) {
    QByteArray head = m_head.first(headSize);
    // Without the line break of its last line.
    if (head.endsWith('\n')) {
        head.chop(1);
    }
    if (head.endsWith('\r')) {
        head.chop(1);
    }
    m_head.clear();
    m_refusal = checkHead(head);
    // A body too long, or one of a head refused for where it comes from.
    const bool framed = m_refusal == 413 || m_refusal == 403 || m_refusal == 501;
    if (framed && m_bodyLength > 0 && m_bodyLength <= kMaxDrainBytes && !m_expectContinue) {
        m_drainEnd = endOfHead + m_bodyLength;
    }
    if (m_refusal != 0) {
        return;
    }
    if (m_expectContinue && m_bodyLength > 0) {
        m_continue = true;
    }
    m_bodyLeft = m_bodyLength;
    if (m_bodyLength > 0) {
        m_phase = TPhase::Body;
    } else {
        completeRequest(endOfHead);
    }
}

void TRequestFramer::completeRequest(qint64 end) {
    m_completed.append({end, m_http10});
    m_phase = TPhase::Between;
}

QList<TRequestFramer::TRequest> TRequestFramer::takeCompleted() {
    QList<TRequest> completed;
    completed.swap(m_completed);
    return completed;
}

bool TRequestFramer::takeContinue() { return std::exchange(m_continue, false); }

int TRequestFramer::checkHead(const QByteArray& head) {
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
    const QByteArray& version = parts[2];
    if (!isToken(method) || !isAcceptedTarget(parts[1]) || !version.startsWith("HTTP/")) {
        return 400;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return 505;
    }
    if (method != "GET" && method != "POST" && method != "HEAD") {
        return 501;
    }
    m_http10 = version == "HTTP/1.0";
    m_bodyLength = 0;
    m_expectContinue = false;
    m_hosts.clear();
    m_origins.clear();
    m_webSocket = false;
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
            if (!ok || length < 0 || (haveLength && length != m_bodyLength)) {
                return value.size() > 18 && ok ? 413 : 400;
            }
            haveLength = true;
            m_bodyLength = length;
        } else if (name == "transfer-encoding") {
            return 411;
        } else if (name == "expect") {
            m_expectContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        } else if (name == "host") {
            m_hosts.append(value);
        } else if (name == "origin") {
            m_origins.append(value);
        } else if (name == "upgrade") {
            m_webSocket = m_webSocket || value.toLower().contains("websocket");
        }
    }
    if (m_bodyLength > m_limits.maxBodyBytes) {
        return 413;
    }
    // HTTP/1.1 asks for exactly one Host; an HTTP/1.0 client may send none.
    if (m_hosts.size() > 1 || (m_hosts.isEmpty() && !m_http10)) {
        return 400;
    }
    if (const int status = checkSite(targetAuthority(parts[1])); status != 0) {
        return status;
    }
    // The HTTP server cannot switch to WebSocket; left to it, it would warn
    // on every such request.
    return m_webSocket ? 501 : 0;
}

int TRequestFramer::checkSite(QByteArrayView authority) {
    if (!m_thisServer) {
        return 0;
    }
    for (const QByteArray& origin : std::as_const(m_origins)) {
        if (checkOrigin(origin, *m_thisServer) != TSiteVerdict::Allowed) {
            m_refusalDetail = "Origin [" + origin + ']';
            return 403;
        }
    }
    QList<QByteArrayView> hosts(m_hosts.begin(), m_hosts.end());
    if (!authority.isEmpty()) {
        hosts.append(authority);
    }
    for (QByteArrayView host : std::as_const(hosts)) {
        switch (checkHost(host, m_thisServer->hostName)) {
            case TSiteVerdict::Allowed:
                break;
            case TSiteVerdict::BadHost:
                return 400;
            case TSiteVerdict::ForeignHost:
            case TSiteVerdict::ForeignOrigin:
                m_refusalDetail = "Host [" + host.toByteArray() + ']';
                return 403;
        }
    }
    return 0;
}
