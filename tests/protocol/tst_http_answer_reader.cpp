// The answer reader on its own: framing, the 2xx rule, and the bounds that
// hold while an answer arrives, fed whole and a byte at a time.

#include "http_answer_reader.h"

#include <QTest>

using namespace Qt::StringLiterals;
using State = THttpAnswerReader::State;

namespace {

// Bounds kept small so a few hundred bytes exceed them; the expected failures quote them as 256
// and 64 bytes.
constexpr qint64 kMaxHead = 256;
constexpr qint64 kMaxBody = 64;

// Feeds `bytes` whole or byte by byte, then the end of the connection when
// `closed`.
THttpAnswerReader read(const QByteArray& bytes, bool bytewise, bool closed) {
    THttpAnswerReader reader(kMaxHead, kMaxBody);
    if (bytewise) {
        // Byte-wise feeding splits the answer at every position, so each framing step must carry
        // its state across calls.
        for (const char c : bytes) {
            reader.feed(QByteArrayView(&c, 1));
        }
    } else {
        reader.feed(bytes);
    }
    if (closed) {
        // Marks the end of the connection, which ends a body read to the close or fails an
        // unfinished answer.
        reader.closed();
    }
    return reader;
}

}  // namespace

class TestHttpAnswerReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is run both whole and byte-wise; state is a THttpAnswerReader::State kept as int,
    // and failure is a prefix of the expected message.
    void answers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closed");  // the peer closes after the bytes
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("body");  // decoded so far; nothing once failed
        QTest::addColumn<QString>("failure");  // the start of it, when failed
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        const int complete = int(State::Complete);
        const int needMore = int(State::NeedMore);
        const int failed = int(State::Failed);

        // Content-Length 3 takes "abc" and leaves "def" unread; the answer is complete without any
        // close.
        QTest::newRow("sized") << ok + "Content-Length: 3\r\n\r\nabcdef" << false << complete << QByteArray("abc")
                               << QString();
        // Nine bytes announced, three sent, then the close: failed, and the three bytes are not
        // handed out as a body.
        QTest::newRow("sized, cut short") << ok + "Content-Length: 9\r\n\r\nabc" << true << failed << QByteArray()
                                          << u"Connection closed before the answer ended"_s;
        // With neither length nor chunking, the body runs until the peer closes.
        QTest::newRow("to the close") << ok + "\r\nabc" << true << complete << QByteArray("abc") << QString();
        // Lines ending in a bare LF are read like CRLF lines.
        QTest::newRow("bare line ends") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nab") << false << complete
                                        << QByteArray("ab") << QString();
        // A 204 answer completes on its head alone, with an empty body.
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << complete
                                    << QByteArray() << QString();
        // Chunks of 4 and 5 bytes give the 9 bytes "Wikipedia"; the ";x=1" extension is skipped.
        QTest::newRow("two chunks") << chunked + "4\r\nWiki\r\n5;x=1\r\npedia\r\n0\r\n\r\n"
                                    << false << complete << QByteArray("Wikipedia") << QString();
        QTest::newRow("chunk trailers") << chunked + "2\r\nab\r\n0\r\nX-T: 1\r\n\r\n"
                                        << false << complete << QByteArray("ab") << QString();
        // Hex digits of either case, as servers write them.
        QTest::newRow("upper-case chunk sizes") << chunked + "A\r\n0123456789\r\nF\r\nabcdefghijklmno\r\n0\r\n\r\n"
                                                << false << complete << QByteArray("0123456789abcdefghijklmno")
                                                << QString();
        // 0x1B is 27, matching the 27 bytes that follow.
        QTest::newRow("mixed-case chunk size") << chunked + "1B\r\n" + QByteArray(27, 'x') + "\r\n0\r\n\r\n" << false
                                               << complete << QByteArray(27, 'x') << QString();
        QTest::newRow("lower-case chunk size") << chunked + "1b\r\n" + QByteArray(27, 'x') + "\r\n0\r\n\r\n" << false
                                               << complete << QByteArray(27, 'x') << QString();
        // An unfinished chunk still shows the two bytes read so far, "Wi".
        QTest::newRow("chunk incomplete") << chunked + "4\r\nWi" << false << needMore << QByteArray("Wi") << QString();
        QTest::newRow("no end chunk yet") << chunked + "4\r\nWiki\r\n"
                                          << false << needMore << QByteArray("Wiki") << QString();
        QTest::newRow("bad chunk size") << chunked + "zz\r\nWiki\r\n0\r\n\r\n"
                                        << false << failed << QByteArray() << u"Broken chunked answer"_s;
        // Size 2 but three bytes before the line end, so the chunk framing is broken.
        QTest::newRow("chunk longer than said") << chunked + "2\r\nabc\r\n0\r\n\r\n"
                                                << false << failed << QByteArray() << u"Broken chunked answer"_s;
        // Interim 1xx heads are skipped and the 200 that follows is read.
        QTest::newRow("interim answers first")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n" + ok + "Content-Length: 1\r\n\r\nx"
            << false << complete << QByteArray("x") << QString();
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n") << false
                                   << failed << QByteArray() << u"HTTP/1.1 404 Not Found"_s;
        QTest::newRow("redirect") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n") << false << failed
                                  << QByteArray() << u"HTTP/1.1 302 Found"_s;
        // 101 is not skipped like the other 1xx answers; it fails, with the status line as the
        // message.
        QTest::newRow("switching protocols") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << false
                                             << failed << QByteArray() << u"HTTP/1.1 101"_s;
        QTest::newRow("no HTTP") << QByteArray("\x7F garbage") << false << failed << QByteArray()
                                 << u"No HTTP answer"_s;
        QTest::newRow("broken status") << QByteArray("HTTP/1.1 2x0 OK\r\n") << false << failed << QByteArray()
                                       << u"Broken status line"_s;
        // Two Content-Length headers are refused even though each holds a valid number.
        QTest::newRow("two lengths") << ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n"
                                     << false << failed << QByteArray() << u"Broken Content-Length"_s;
        QTest::newRow("signed length") << ok + "Content-Length: -1\r\n\r\n"
                                       << false << failed << QByteArray() << u"Broken Content-Length"_s;
        QTest::newRow("other coding") << ok + "Transfer-Encoding: gzip\r\n\r\n"
                                      << false << failed << QByteArray() << u"Unsupported transfer coding"_s;
        // No byte before the close gives its own failure.
        QTest::newRow("closed at once") << QByteArray() << true << failed << QByteArray()
                                        << u"Connection closed without an answer"_s;

        // The bounds, checked while the bytes arrive.
        const QString headTooLarge = u"Answer head larger than 256 bytes"_s;
        const QString tooLarge = u"Answer larger than 64 bytes"_s;
        // "HTTP/1.1 200 OK\r\n" is 17 bytes; 256 − 17 − 7 = 232 filler bytes, plus "X: " and the
        // final "\r\n\r\n", make a head of exactly 256 bytes, which is accepted.
        QTest::newRow("head at its bound") << ok + "X: " + QByteArray(int(kMaxHead) - ok.size() - 7, 'a') + "\r\n\r\nab"
                                           << true << complete << QByteArray("ab") << QString();
        QTest::newRow("one endless header")
            << ok + "X: " + QByteArray(300, 'a') << false << failed << QByteArray() << headTooLarge;
        // Sixty lines of 6 bytes make 360 bytes after the status line, over 256 with no single
        // line too long.
        QTest::newRow("endless header lines")
            << ok + QByteArray("X: a\r\n").repeated(60) << false << failed << QByteArray() << headTooLarge;
        // Each interim head is 25 bytes and 20 of them make 500; every interim head counts toward
        // the one 256-byte head bound.
        QTest::newRow("endless interim answers") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(20) << false
                                                 << failed << QByteArray() << headTooLarge;
        // A status line of 13 + 300 bytes with no line end fails on the bound before any line
        // ends.
        QTest::newRow("endless status line")
            << QByteArray("HTTP/1.1 200 ") + QByteArray(300, 'a') << false << failed << QByteArray() << headTooLarge;
        // Exactly 64 body bytes read to the close are accepted.
        QTest::newRow("body at its bound") << ok + "\r\n" + QByteArray(int(kMaxBody), 'b') << true << complete
                                           << QByteArray(int(kMaxBody), 'b') << QString();
        // The 65th byte fails the answer at once, before any close arrives.
        QTest::newRow("body to the close, too long")
            << ok + "\r\n" + QByteArray(int(kMaxBody) + 1, 'b') << false << failed << QByteArray() << tooLarge;
        // Announced exactly at the bound is taken; one over is refused.
        QTest::newRow("announced at its bound") << ok + "Content-Length: 64\r\n\r\n" + QByteArray(int(kMaxBody), 'b')
                                                << false << complete << QByteArray(int(kMaxBody), 'b') << QString();
        // A Content-Length of 65 is refused when the head ends, before any body byte arrives.
        QTest::newRow("announced too long") << ok + "Content-Length: 65\r\n\r\n"
                                            << false << failed << QByteArray() << tooLarge;
        // 0x41 is 65 bytes, one over the body bound, refused as soon as the size line ends.
        QTest::newRow("chunk announced too long") << chunked + "41\r\n" << false << failed << QByteArray() << tooLarge;
        // Endless 1-byte chunks: the framing counts, not only what it carries.
        QTest::newRow("endless 1-byte chunks")
            << chunked + QByteArray("1\r\nx\r\n").repeated(20) << false << failed << QByteArray() << tooLarge;
        // An unterminated extension of 100 bytes counts against the body bound too.
        QTest::newRow("endless chunk extension")
            << chunked + "1;" + QByteArray(100, 'e') << false << failed << QByteArray() << tooLarge;
        // Twenty trailer lines of 6 bytes each pass the 64-byte bound after the last chunk.
        QTest::newRow("endless trailers")
            << chunked + "0\r\n" + QByteArray("T: 1\r\n").repeated(20) << false << failed << QByteArray() << tooLarge;
    }
    void answers() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closed);
        QFETCH(int, state);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        for (const bool bytewise : {false, true}) {
            const THttpAnswerReader reader = read(bytes, bytewise, closed);
            QCOMPARE(int(reader.state()), state);
            QCOMPARE(reader.body(), body);
            // startsWith() accepts any message when the expected prefix is empty, so the next
            // check tells a missing failure from an unexpected one.
            QVERIFY2(reader.failure().startsWith(failure), qPrintable(reader.failure()));
            QCOMPARE(reader.failure().isEmpty(), failure.isEmpty());
        }
    }

    // Whatever comes after the end is not read.
    void bytesAfterTheEndAreIgnored() {
        THttpAnswerReader reader(kMaxHead, kMaxBody);
        // Once complete, the reader stays complete: further bytes and the close change neither
        // state nor body.
        QCOMPARE(reader.feed("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"), State::Complete);
        QCOMPARE(reader.feed(QByteArray(1000, 'y')), State::Complete);
        QCOMPARE(reader.closed(), State::Complete);
        QCOMPARE(reader.body(), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TestHttpAnswerReader)
#include "tst_http_answer_reader.moc"
