#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace emulator {

// One request as it came over the wire.
struct WireRequest {
    QByteArray requestLine;  // exactly as received, without its line end
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

// Reads one HTTP/1.1 request from the bytes of a connection, as they arrive.
// Small on purpose: a request line, header lines, and a body of the length
// Content-Length gives; chunked bodies are refused.
class RequestParser {
public:
    enum class State { NeedMore, Done, Failed };

    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 8 * 1024 * 1024;

    State feed(const QByteArray& bytes);
    State state() const { return m_state; }
    // Valid when Done; when Failed the request line is there if it was read.
    const WireRequest& request() const { return m_request; }
    // The status to answer a request that failed to parse.
    int failureStatus() const { return m_failureStatus; }

private:
    State fail(int status);
    bool parseHead(const QByteArray& head);

    QByteArray m_buffer;
    WireRequest m_request;
    State m_state = State::NeedMore;
    bool m_haveHead = false;
    qsizetype m_bodyLength = 0;
    int m_failureStatus = 0;
};

// A complete answer: status line, Content-Type, Content-Length,
// "Connection: close", any further header lines ("Name: value\r\n" each),
// and the body.
QByteArray httpAnswer(int status, const QByteArray& contentType, const QByteArray& body,
                      const QByteArray& extraHeaders = {});
// The status line and headers alone, announcing `contentLength` bytes.
QByteArray httpAnswerHead(int status, const QByteArray& contentType, qint64 contentLength,
                          const QByteArray& extraHeaders = {});
QByteArray reasonPhrase(int status);

}  // namespace emulator
