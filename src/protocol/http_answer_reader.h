#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reads one HTTP/1.1 answer as its bytes arrive, bounded while they arrive:
// the heads, interim "1xx" answers included, may take `maxHeadBytes` in all,
// and the body `maxBodyBytes` as it comes over the wire, chunk framing and
// trailers included. Nothing but the decoded body and the line being read is
// kept. An answer counts only with a final status from 200 to 299; its body
// ends where Content-Length says, with the last chunk, or with the connection.
class THttpAnswerReader {
public:
    enum class State { NeedMore, Complete, Failed };

    THttpAnswerReader(qint64 maxHeadBytes, qint64 maxBodyBytes);

    State feed(QByteArrayView bytes);
    // The peer has closed the connection.
    State closed();

    State state() const { return m_state; }
    // The decoded body, once Complete.
    const QByteArray& body() const { return m_body; }
    // What went wrong, once Failed.
    const QString& failure() const { return m_failure; }

private:
    enum class Stage { StatusLine, HeaderLines, ChunkSize, ChunkData, ChunkEnd, Trailers, Sized, ToClose };

    bool isLineStage() const;
    void takeLine(QByteArrayView& bytes);
    void line(QByteArrayView text);
    void statusLine(QByteArrayView text);
    void headerLine(QByteArrayView text);
    void headEnded();
    void chunkSize(QByteArrayView text);
    void takeBody(QByteArrayView& bytes, qint64 count);
    void complete();
    void fail(const QString& why);
    QString tooLarge() const;

    const qint64 m_maxHeadBytes;
    const qint64 m_maxBodyBytes;
    State m_state = State::NeedMore;
    Stage m_stage = Stage::StatusLine;
    QByteArray m_line;  // the line being read, without its end
    qint64 m_headBytes = 0;
    qint64 m_bodyWireBytes = 0;
    int m_status = 0;
    QByteArray m_reason;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    qint64 m_left = 0;  // bytes still to come of a sized body or of a chunk
    QByteArray m_body;
    QString m_failure;
};
