/*
 * Parses an HTTP answer incrementally: feed() loops over arriving bytes and dispatches on the
 * current stage until the answer completes, fails or the bytes run out. In line stages, takeLine()
 * charges each byte to the head or body bound, gathers the line across feeds and passes each
 * finished line to line(), which routes it to the status, header, chunk-size, chunk-end or trailer
 * handling. In body stages, takeBody() appends raw bytes while m_left counts down a sized body or
 * chunk. complete() and fail() end the answer, and closed() decides what the peer's close means
 * for the stage reached.
 */
#include "http_answer_reader.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Checked byte by byte as the status line arrives, so a peer that is not speaking HTTP fails on
// its first wrong byte instead of after a whole line.
constexpr QByteArrayView kHttp = "HTTP/";
// A chunk size of more hex digits would not fit in 64 bits.
constexpr qsizetype kMaxChunkSizeDigits = 15;

// Strips only spaces and tabs, the blanks allowed around header values and chunk sizes.
QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) {
        text.chop(1);
    }
    return text;
}

// A whole number of decimal or hex digits only, no sign, no blanks.
bool parseDigits(QByteArrayView text, int base, qsizetype maxDigits, qint64& value) {
    // The digit bound keeps the result inside qint64: 15 hex digits reach at most 2^60-1, and 18
    // decimal digits stay below 9.22e18.
    if (text.isEmpty() || text.size() > maxDigits) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        value = value * base + digit;
    }
    return true;
}

}  // namespace

THttpAnswerReader::THttpAnswerReader(qint64 maxHeadBytes, qint64 maxBodyBytes)
    : m_maxHeadBytes(maxHeadBytes), m_maxBodyBytes(maxBodyBytes) {}

bool THttpAnswerReader::isLineStage() const {
    // Line stages read CRLF-framed text; the three body stages carry raw bytes counted by m_left
    // or by the connection's end.
    return m_stage != Stage::ChunkData && m_stage != Stage::Sized && m_stage != Stage::ToClose;
}

THttpAnswerReader::State THttpAnswerReader::feed(QByteArrayView bytes) {
    // Once the state leaves NeedMore, any bytes still in `bytes` are ignored.
    while (m_state == State::NeedMore && !bytes.isEmpty()) {
        if (isLineStage()) {
            takeLine(bytes);
        } else if (m_stage == Stage::ToClose) {
            takeBody(bytes, bytes.size());
        } else {
            // Takes no more than the sized body or chunk still lacks. For example, with m_left at
            // 10 and 25 bytes arriving, 10 go to the body, the stage becomes ChunkEnd, and the
            // next 15 bytes are read as lines.
            const qint64 count = std::min<qint64>(m_left, bytes.size());
            takeBody(bytes, count);
            m_left -= count;
            if (m_state == State::NeedMore && m_left == 0) {
                if (m_stage == Stage::Sized) {
                    complete();
                } else {
                    m_stage = Stage::ChunkEnd;
                }
            }
        }
    }
    return m_state;
}

THttpAnswerReader::State THttpAnswerReader::closed() {
    if (m_state != State::NeedMore) {
        return m_state;
    }
    // A body without length or chunking ends only with the connection, so a close completes it. An
    // empty head means nothing arrived; after an interim answer m_headBytes is nonzero, so a close
    // then reports a cut-off answer.
    if (m_stage == Stage::ToClose) {
        complete();
    } else if (m_stage == Stage::StatusLine && m_headBytes == 0) {
        fail(u"Connection closed without an answer"_s);
    } else {
        fail(u"Connection closed before the answer ended"_s);
    }
    return m_state;
}

// Takes bytes up to the end of a line, or all of them while the line goes
// on; each byte counts against the bound of the part it belongs to. The
// first byte that breaks a rule decides the failure, so an answer fails
// alike however it is cut into pieces.
void THttpAnswerReader::takeLine(QByteArrayView& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype count = end < 0 ? bytes.size() : end + 1;
    const bool inHead = m_stage == Stage::StatusLine || m_stage == Stage::HeaderLines;
    // Chunk-size lines, chunk ends and trailers are charged to the body bound, since they arrive
    // with the body on the wire.
    qint64& charged = inHead ? m_headBytes : m_bodyWireBytes;
    const qint64 room = (inHead ? m_maxHeadBytes : m_maxBodyBytes) - charged;  // bytes that still fit
    if (m_stage == Stage::StatusLine) {
        // The offset m_line.size() continues the prefix check across split feeds. Limiting i by
        // room means a byte past the bound fails as too large, not as no HTTP, whatever the split.
        for (qsizetype i = 0; i < count && i < room && m_line.size() + i < kHttp.size(); ++i) {
            if (bytes[i] != kHttp[m_line.size() + i]) {
                fail(u"No HTTP answer"_s);
                return;
            }
        }
    }
    // count includes the '\n'. For example, with room 3 and a 5-byte line, 5 is charged and the
    // answer fails as too large.
    charged += count;
    if (count > room) {
        fail(inHead ? u"Answer head larger than "_s + QString::number(m_maxHeadBytes) + u" bytes"_s : tooLarge());
        return;
    }
    m_line += bytes.first(end < 0 ? count : end);
    bytes = bytes.sliced(count);
    if (end < 0) {
        return;
    }
    QByteArray text = std::exchange(m_line, {});
    // A bare LF ends a line as well as CRLF.
    if (text.endsWith('\r')) {
        text.chop(1);
    }
    line(text);
}

void THttpAnswerReader::line(QByteArrayView text) {
    switch (m_stage) {
        case Stage::StatusLine:
            statusLine(text);
            return;
        case Stage::HeaderLines:
            headerLine(text);
            return;
        case Stage::ChunkSize:
            chunkSize(text);
            return;
        case Stage::ChunkEnd:
            // The line after chunk data must be empty, the CRLF that closes the chunk.
            if (!text.isEmpty()) {
                fail(u"Broken chunked answer"_s);
                return;
            }
            m_stage = Stage::ChunkSize;
            return;
        case Stage::Trailers:
            // Trailer fields are skipped; only the empty line matters.
            if (text.isEmpty()) {
                complete();
            }
            return;
        default:
            return;
    }
}

// "HTTP/1.1 200 OK": the status is three digits, the reason may be empty.
void THttpAnswerReader::statusLine(QByteArrayView text) {
    const qsizetype blank = text.indexOf(' ');
    const QByteArrayView rest = blank < 0 ? QByteArrayView() : text.sliced(blank + 1);
    qint64 status = 0;
    // Three digits must follow the first blank, then either the end or a space. "HTTP/1.1 200 OK"
    // gives 200 and "OK", while "HTTP/1.1 2000" fails because rest[3] is '0'.
    if (rest.size() < 3 || (rest.size() > 3 && rest[3] != ' ') || !parseDigits(rest.first(3), 10, 3, status)) {
        fail(u"Broken status line"_s);
        return;
    }
    m_status = int(status);
    m_reason = rest.size() > 4 ? rest.sliced(4).toByteArray() : QByteArray();
    // Reset for each status line, so fields of an interim answer do not carry into the final one.
    m_contentLength = -1;
    m_chunked = false;
    m_stage = Stage::HeaderLines;
}

void THttpAnswerReader::headerLine(QByteArrayView text) {
    if (text.isEmpty()) {
        headEnded();
        return;
    }
    const qsizetype colon = text.indexOf(':');
    // A line with no colon, or with an empty name, is skipped.
    if (colon <= 0) {
        return;  // not a field; nothing here depends on it
    }
    const QByteArrayView name = trimmed(text.first(colon));
    const QByteArrayView value = trimmed(text.sliced(colon + 1));
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        qint64 length = 0;
        // A repeated Content-Length passes only with the same value.
        if (!parseDigits(value, 10, 18, length) || (m_contentLength >= 0 && length != m_contentLength)) {
            fail(u"Broken Content-Length"_s);
            return;
        }
        m_contentLength = length;
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        // With no comma, lastIndexOf gives -1 and the whole value is taken; otherwise only the
        // last coding must be chunked.
        const QByteArrayView last = trimmed(value.sliced(value.lastIndexOf(',') + 1));
        if (last.compare("chunked", Qt::CaseInsensitive) != 0) {
            fail(u"Unsupported transfer coding: "_s + QString::fromLatin1(value));
            return;
        }
        m_chunked = true;
    }
}

void THttpAnswerReader::headEnded() {
    // m_headBytes is not reset here, so interim heads and the final head share one bound.
    if (m_status >= 100 && m_status <= 199 && m_status != 101) {
        m_stage = Stage::StatusLine;  // an interim answer; the final one follows
        return;
    }
    if (m_status < 200 || m_status > 299) {
        fail(u"HTTP/1.1 "_s + QString::number(m_status) + u' ' + QString::fromLatin1(m_reason));
        return;
    }
    // Chunked framing wins over Content-Length. A declared length over the bound fails before any
    // body byte, and a length of -1 (none given) reads until close.
    if (m_status == 204) {
        complete();
    } else if (m_chunked) {
        m_stage = Stage::ChunkSize;
    } else if (m_contentLength > m_maxBodyBytes) {
        fail(tooLarge());
    } else if (m_contentLength == 0) {
        complete();
    } else if (m_contentLength > 0) {
        m_left = m_contentLength;
        m_stage = Stage::Sized;
    } else {
        m_stage = Stage::ToClose;
    }
}

void THttpAnswerReader::chunkSize(QByteArrayView text) {
    const qsizetype extension = text.indexOf(';');
    qint64 size = 0;
    if (!parseDigits(trimmed(extension < 0 ? text : text.first(extension)), 16, kMaxChunkSizeDigits, size)) {
        fail(u"Broken chunked answer"_s);
        return;
    }
    // A single chunk above the bound fails at once; the running total is checked in takeBody().
    if (size > m_maxBodyBytes) {
        fail(tooLarge());
    } else if (size == 0) {
        m_stage = Stage::Trailers;
    } else {
        m_left = size;
        m_stage = Stage::ChunkData;
    }
}

void THttpAnswerReader::takeBody(QByteArrayView& bytes, qint64 count) {
    // Charged before the bytes are appended, so the piece that crosses the bound is never kept.
    m_bodyWireBytes += count;
    if (m_bodyWireBytes > m_maxBodyBytes) {
        fail(tooLarge());
        return;
    }
    m_body += bytes.first(count);
    bytes = bytes.sliced(count);
}

void THttpAnswerReader::complete() {
    m_state = State::Complete;
    m_line.clear();
}

void THttpAnswerReader::fail(const QString& why) {
    m_state = State::Failed;
    m_failure = why;
    m_line.clear();
    // The body is dropped on failure, so body() holds content only once Complete.
    m_body.clear();
}

QString THttpAnswerReader::tooLarge() const {
    return u"Answer larger than "_s + QString::number(m_maxBodyBytes) + u" bytes"_s;
}
