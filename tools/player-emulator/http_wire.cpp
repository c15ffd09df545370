/*
 * Turns the bytes of one connection into a single WireRequest and builds the answers written back.
 * RequestParser::feed buffers input until a blank line ends the head, passes the head to parseHead
 * for the request line and header lines, then waits for the Content-Length body. fail records the
 * status to answer, and both Failed and Done freeze the parser. httpAnswerHead and httpAnswer
 * build an answer that closes the connection, taking its reason text from reasonPhrase.
 */
#include "http_wire.h"

namespace emulator {

// The name is matched case-insensitively and the first match wins, so for a duplicated header the
// earlier value is returned; an absent header gives an empty array.
QByteArray WireRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

RequestParser::State RequestParser::fail(int status) {
    m_failureStatus = status;
    m_state = State::Failed;
    return m_state;
}

// A single space must split the request line into exactly three parts, so "GET  / HTTP/1.1" with
// two spaces gives four and is refused. A header line with no colon, or one starting with a colon,
// fails the whole head.
bool RequestParser::parseHead(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    m_request.requestLine = lines.value(0);
    const QList<QByteArray> parts = m_request.requestLine.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1.")) {
        return false;
    }
    m_request.method = parts[0];
    m_request.target = parts[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) {
            return false;
        }
        m_request.headers.append({lines[i].first(colon).trimmed(), lines[i].sliced(colon + 1).trimmed()});
    }
    return true;
}

RequestParser::State RequestParser::feed(const QByteArray& bytes) {
    // Done and Failed are final: later bytes are ignored and the same state comes back.
    if (m_state != State::NeedMore) {
        return m_state;
    }
    m_buffer += bytes;
    if (!m_haveHead) {
        // The head ends at whichever comes first, CRLF CRLF or a bare LF LF. `separator` is how
        // many bytes that blank line takes, so the body starts right after it.
        qsizetype end = m_buffer.indexOf("\r\n\r\n");
        qsizetype separator = 4;
        const qsizetype bareEnd = m_buffer.indexOf("\n\n");
        if (bareEnd >= 0 && (end < 0 || bareEnd < end)) {
            end = bareEnd;
            separator = 2;
        }
        if (end < 0) {
            // Past 64 KiB with no head end, the request line is kept if its line end has arrived,
            // so the 431 can be recorded with it.
            if (m_buffer.size() > kMaxHeaderBytes) {
                const qsizetype lineEnd = m_buffer.indexOf('\n');
                if (lineEnd >= 0) {
                    m_request.requestLine = m_buffer.first(lineEnd);
                    if (m_request.requestLine.endsWith('\r')) {
                        m_request.requestLine.chop(1);
                    }
                }
                return fail(431);
            }
            return m_state;
        }
        if (end > kMaxHeaderBytes) {
            return fail(431);
        }
        m_haveHead = true;
        const QByteArray head = m_buffer.first(end);
        m_buffer.remove(0, end + separator);
        if (!parseHead(head)) {
            return fail(400);
        }
        if (!m_request.header("Transfer-Encoding").isEmpty()) {
            return fail(501);
        }
        const QByteArray length = m_request.header("Content-Length");
        bool ok = true;
        // A missing Content-Length means no body; "12x" or "-1" fail with 400.
        m_bodyLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
        if (!ok || m_bodyLength < 0) {
            return fail(400);
        }
        if (m_bodyLength > kMaxBodyBytes) {
            return fail(413);
        }
    }
    if (m_buffer.size() < m_bodyLength) {
        return m_state;
    }
    // Bytes beyond the announced length are dropped, since one request is read per connection.
    m_request.body = m_buffer.first(m_bodyLength);
    m_buffer.clear();
    m_state = State::Done;
    return m_state;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 302:
            return "Found";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 413:
            return "Content Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

QByteArray httpAnswerHead(int status, const QByteArray& contentType, qint64 contentLength,
                          const QByteArray& extraHeaders) {
    // Extra header lines go in as given, so each must bring its own CRLF. For example,
    // httpAnswer(404, "text/plain", "x") gives the line "HTTP/1.1 404 Not Found", then
    // Content-Type, "Content-Length: 1", "Connection: close", a blank line and "x".
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(contentLength) + "\r\nConnection: close\r\n" + extraHeaders +
           "\r\n";
}

QByteArray httpAnswer(int status, const QByteArray& contentType, const QByteArray& body,
                      const QByteArray& extraHeaders) {
    return httpAnswerHead(status, contentType, body.size(), extraHeaders) + body;
}

}  // namespace emulator
