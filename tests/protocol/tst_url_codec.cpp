/*
 * Data-driven QtTest checks of four text helpers from url_codec.h: Url_Encode, Amp_Decode,
 * answerText and requestTarget. Each _data slot fills a table of rows, and its partner slot
 * fetches one row at a time, calls the helper and compares the result with the expected column. A
 * new case needs only a newRow line whose values match the column types.
 */
#include "url_codec.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestUrlCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void urlEncode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Backslashes come out as forward slashes, not escapes, which is how a Windows share path
        // such as \\NAS\Films turns into //NAS/Films further down.
        QTest::newRow("backslash and ampersand") << uR"(a\b&c)"_s << u"a/b%26c"_s;
        QTest::newRow("per cent") << u"100%"_s << u"100%25"_s;
        QTest::newRow("plus") << u"x+y=z"_s << u"x%2By=z"_s;
        QTest::newRow("apostrophe, blank, dollar") << u"it's $5"_s << u"it%27s%20%245"_s;
        QTest::newRow("angle brackets") << u"<a>b c</a>"_s << u"%3Ca%3Eb%20c%3C/a%3E"_s;
        // Non-ASCII text is sent as its UTF-8 bytes, each one escaped: U+00E9 is C3 A9, hence
        // %C3%A9.
        QTest::newRow("e acute") << u"\u00E9"_s << u"%C3%A9"_s;
        // Kept as they are, including '/', '?', '=' and '@', so a query's own delimiters survive
        // Url_Encode.
        QTest::newRow("left alone") << u"AZaz09!(),-./:;=?@_~"_s << u"AZaz09!(),-./:;=?@_~"_s;
        // Of these fourteen, the backslash is the only one that becomes '/' rather than a %XX
        // escape.
        QTest::newRow("the fourteen") << u"*<>#%\"{}|\\^[]`"_s << u"%2A%3C%3E%23%25%22%7B%7D%7C/%5E%5B%5D%60"_s;
        QTest::newRow("controls") << u"\t\r\n\u0001"_s << u"%09%0D%0A%01"_s;
        QTest::newRow("DEL and U+0080") << u"\u007F\u0080"_s << u"%7F%C2%80"_s;
        // The emoji is a UTF-16 surrogate pair, and the four expected bytes show that it is
        // encoded as one code point.
        QTest::newRow("surrogate pair as one") << u"\U0001F600"_s << u"%F0%9F%98%80"_s;
        QTest::newRow("network path") << uR"(\\NAS\Films\Tom & Jerry.mkv)"_s << u"//NAS/Films/Tom%20%26%20Jerry.mkv"_s;
        QTest::newRow("share open payload") << u"192.168.1.5#MOVIES\\FILM.MKV"_s << u"192.168.1.5%23MOVIES/FILM.MKV"_s;
        QTest::newRow("json parameter") << u"&result_syntax=json"_s << u"%26result_syntax=json"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void urlEncode() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(Url_Encode(text), encoded);
    }

    void ampDecode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        // Each &amp; is decoded once, from left to right: "&amp;amp;" leaves "&amp;".
        QTest::newRow("once, not again") << u"a&amp;b&amp;amp;c"_s << u"a&b&amp;c"_s;
        // Only the complete form with its semicolon is decoded, so "&amp " and "&am;" pass through
        // unchanged.
        QTest::newRow("incomplete") << u"a&amp b&am;"_s << u"a&amp b&am;"_s;
        QTest::newRow("xml title") << u"value=\"Tom &amp; Jerry\""_s << u"value=\"Tom & Jerry\""_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void ampDecode() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(Amp_Decode(text), decoded);
    }

    void answerText_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // After decoding, every line, the last one included, ends in CRLF; a bare CR, a bare LF
        // and a CRLF each count as one break.
        QTest::newRow("bare line feed") << QByteArray("a\nb") << u"a\r\nb\r\n"_s;
        QTest::newRow("every line end") << QByteArray("a\rb\r\nc\n") << u"a\r\nb\r\nc\r\n"_s;
        QTest::newRow("empty line kept") << QByteArray("a\n\nb") << u"a\r\n\r\nb\r\n"_s;
        // A final break adds no empty line, so "a\r\n" and "a" give the same text.
        QTest::newRow("trailing break adds no line") << QByteArray("a\r\n") << u"a\r\n"_s;
        QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBFok") << u"ok\r\n"_s;
        QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << u"caf\u00E9\r\n"_s;
        // An empty body gives an empty string, not a lone CRLF.
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void answerText() {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(::answerText(body), text);
    }

    // The path goes as built; only what cannot stand in a request line is escaped.
    void requestTarget_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("ascii path as is") << u"/cgi-bin/do?cmd=ir_code&ir_code="_s << u"00 BF 4F B0"_s
                                          << QByteArray("/cgi-bin/do?cmd=ir_code&ir_code=00%20BF%204F%20B0");
        QTest::newRow("non-ascii path") << u"/Wiedergabe \u00E9/seekTo?positon="_s << QString()
                                        << QByteArray("/Wiedergabe%20%C3%A9/seekTo?positon=");
        // A '%' followed by two hex digits is kept as an existing escape; any other '%' becomes
        // %25, so "%zz" turns into "%25zz" and a trailing "%2" into "%252".
        QTest::newRow("escape kept, stray per cent escaped")
            << u"/a%41/b%zz?c=%2"_s << QString() << QByteArray("/a%41/b%25zz?c=%252");
        // The payload is appended after the path, and a '#' in either is escaped, so no part of
        // the target is cut off as a fragment.
        QTest::newRow("fragment mark escaped") << u"/a#b?c|d"_s << u"#"_s << QByteArray("/a%23b?c%7Cd%23");
    }
    void requestTarget() {
        QFETCH(QString, path);
        QFETCH(QString, payload);
        QFETCH(QByteArray, target);
        QCOMPARE(::requestTarget(path, payload), target);
    }
};

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestUrlCodec)
#include "tst_url_codec.moc"
