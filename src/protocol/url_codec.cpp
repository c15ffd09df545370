#include "url_codec.h"

using namespace Qt::StringLiterals;

namespace {

const char kHex[] = "0123456789ABCDEF";

void appendEscaped(QByteArray& out, uchar byte) {
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

bool isHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// A code point at `i`: one UTF-16 unit, or a surrogate pair taken as one.
qsizetype codePointLength(const QString& text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// Writes each code point of `text` as the character that `plain` gives for
// it, or percent-encoded as UTF-8 when `plain` gives 0.
template <typename Plain>
QByteArray encodeEach(const QString& text, Plain plain) {
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = codePointLength(text, i);
        if (const char kept = plain(i)) {
            out += kept;
        } else if (const char16_t unit = text[i].unicode(); length == 1 && unit >= 0xDC80 && unit <= 0xDCFF) {
            // A file-name byte that is no UTF-8 travels as itself (file_name_codec.h).
            appendEscaped(out, uchar(unit - 0xDC00));
        } else {
            for (const char byte : QStringView(text).sliced(i, length).toUtf8()) {
                appendEscaped(out, uchar(byte));
            }
        }
        i += length;
    }
    return out;
}

// DEL and U+0080 are encoded too: raw, they cannot stand in a request line.
bool isPrintableAscii(QChar c) { return c.unicode() >= 0x21 && c.unicode() <= 0x7E; }

}  // namespace

QString Url_Encode(const QString& text) {
    static const QString kEscaped = uR"(*<>#%"{}|\^[]`&$+')"_s;
    return QString::fromLatin1(encodeEach(text, [&text](qsizetype i) -> char {
        const QChar c = text[i];
        if (c == u'\\') {
            return '/';
        }
        return isPrintableAscii(c) && !kEscaped.contains(c) ? char(c.unicode()) : 0;
    }));
}

QString Amp_Decode(const QString& text) { return QString(text).replace(u"&amp;"_s, u"&"_s); }

QByteArray requestTarget(const QString& path, const QString& payload) {
    static const QString kEscaped = uR"("<>\^`{|}#)"_s;
    const QByteArray encodedPath = encodeEach(path, [&path](qsizetype i) -> char {
        const QChar c = path[i];
        if (!isPrintableAscii(c) || kEscaped.contains(c)) {
            return 0;
        }
        const bool startsEscape = i + 2 < path.size() && isHexDigit(path[i + 1]) && isHexDigit(path[i + 2]);
        return c != u'%' || startsEscape ? char(c.unicode()) : 0;
    });
    return encodedPath + Url_Encode(payload).toLatin1();
}

QString answerText(const QByteArray& body) {
    QString text = QString::fromUtf8(body.startsWith("\xEF\xBB\xBF") ? body.sliced(3) : body);
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        out += QStringView(text).sliced(lineStart, i - lineStart);
        out += u"\r\n"_s;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        lineStart = i + 1;
    }
    if (lineStart < text.size()) {
        out += QStringView(text).sliced(lineStart);
        out += u"\r\n"_s;
    }
    return out;
}
