// The built-in server's request decoding on any bytes: body to text (a
// byte-order mark selects the encoding), URL decoding, and the tag elements
// a command reads. Properties besides "no crash":
// - a body without a byte-order mark is read as UTF-8; a UTF-8 mark is
//   dropped; text written as UTF-16 or UTF-32 behind its mark reads back;
// - URL decoding leaves a text without "%" alone, and gives back any text
//   whose characters were percent-encoded (all, some or none of them);
// - a command built from four elements, its text partly percent-encoded and
//   sent in any of the encodings, reads back each element unchanged.
//
// Input: a command byte, then fields cut at NUL bytes (action, path, RANDOM,
// VALUE); the whole input is also fed as a raw body.

#include "fuzz_check.h"
#include "key_value.h"
#include "server_command.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// A valid text from any bytes (invalid UTF-8 becomes replacement characters,
// so the text holds no lone surrogate).
QString textOf(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

// Each character percent-encoded (its UTF-8 bytes) when the matching bit of
// `pattern` is set; "%" is always encoded, since a raw "%" before two hex
// digits is an escape.
QString percentEncode(const QString& text, const QByteArray& pattern) {
    QString out;
    qsizetype bit = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString character(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character += text[++i];
        }
        const bool set = !pattern.isEmpty() && (uchar(pattern[(bit / 8) % pattern.size()]) >> (bit % 8) & 1) != 0;
        ++bit;
        if (set || character == u"%") {
            for (const char byte : character.toUtf8()) {
                out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
            }
        } else {
            out += character;
        }
    }
    return out;
}

QByteArray encoded(const QString& text, int how) {
    switch (how % 6) {
        case 0:
            return text.toUtf8();
        case 1:
            return "\xEF\xBB\xBF" + text.toUtf8();
        case 2:
            return QStringEncoder(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom)(text);
        case 3:
            return QStringEncoder(QStringConverter::Utf16BE, QStringEncoder::Flag::WriteBom)(text);
        case 4:
            return QStringEncoder(QStringConverter::Utf32LE, QStringEncoder::Flag::WriteBom)(text);
        default:
            return QStringEncoder(QStringConverter::Utf32BE, QStringEncoder::Flag::WriteBom)(text);
    }
}

bool startsWithMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);

    // Any bytes as a body: no crash, and the log line and action lookup cope.
    const TServerCommand raw = readServerCommand(input);
    (void)receivedLogLine(raw);
    (void)serverActionFor(raw);
    const QString rawText = serverBodyText(input);
    (void)serverUrlDecode(rawText);
    (void)isTextQuery(rawText);
    (void)isChromeQuery(rawText);

    // The body's encoding: no mark is UTF-8, a UTF-8 mark is dropped. (A
    // sequence cut off at the very end of the body is dropped rather than
    // replaced; it stands outside every element, so no command sees it.)
    if (!startsWithMark(input) || input.startsWith("\xEF\xBB\xBF")) {
        const QByteArray rest = input.sliced(startsWithMark(input) ? 3 : 0);
        // (UTF-8 as it is, a second mark kept as a character.)
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString whole = utf8(rest);
        const QString dropped = whole.startsWith(rawText) ? whole.sliced(rawText.size()) : whole;
        FUZZ_CHECK(rawText == whole || (dropped.size() <= 3 && dropped.count(QChar(0xFFFD)) == dropped.size() &&
                                        !rest.isEmpty() && uchar(rest.back()) >= 0x80));
    }

    if (size < 2) {
        return 0;
    }
    const int how = data[0];
    const QList<QByteArray> parts = fuzz::fields(data + 1, size - 1, 5);
    const QByteArray& pattern = parts[4];

    // URL decoding: identity without "%", inverse of any partial encoding.
    QString plain = textOf(parts[0]);
    FUZZ_CHECK(serverUrlDecode(QString(plain).remove(u'%')) == QString(plain).remove(u'%'));
    FUZZ_CHECK(serverUrlDecode(percentEncode(plain, pattern)) == plain);
    FUZZ_CHECK(serverUrlDecode(percentEncode(plain, QByteArray(1, '\xFF'))) == plain);

    // Text behind any mark reads back as itself.
    // (Two cases are ambiguous by nature: a text starting with U+FEFF sent
    // without a mark, and one starting with U+0000 behind the UTF-16 LE mark,
    // which together form the UTF-32 LE mark.)
    const bool ambiguous =
        (how % 6 == 0 && plain.startsWith(QChar(0xFEFF))) || (how % 6 == 2 && plain.startsWith(QChar(0)));
    FUZZ_CHECK(ambiguous || serverBodyText(encoded(plain, how)) == plain);

    // A whole command: values without "<" (a value cannot hold its own
    // closing tag), elements in an order the first byte picks.
    const QString names[4] = {QStringLiteral("action"), QStringLiteral("path"), QStringLiteral("RANDOM"),
                              QStringLiteral("VALUE")};
    QString values[4];
    for (int i = 0; i < 4; ++i) {
        values[i] = textOf(parts[i]).remove(u'<');
    }
    static constexpr int kOrders[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    QString text;
    for (const int i : kOrders[(how / 6) % 4]) {
        text += Make_Tag(values[i], names[i]);
    }
    const TServerCommand command = readServerCommand(encoded(percentEncode(text, pattern), how));
    FUZZ_CHECK(command.action == values[0]);
    FUZZ_CHECK(command.path == values[1]);
    FUZZ_CHECK(command.random == values[2]);
    FUZZ_CHECK(command.value == values[3]);
    return 0;
}
