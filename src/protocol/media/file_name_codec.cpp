/*
 * Converts between raw file-name bytes and QString so that any byte sequence survives the round
 * trip. decodeFileName keeps valid UTF-8 runs and turns each byte outside them into U+DC00 plus
 * the byte, and encodeFileName writes UTF-8 back, restoring those carried bytes.
 */
#include "file_name_codec.h"

namespace {

// The length of the valid UTF-8 sequence at `i`, or 0 when there is none.
qsizetype utf8SequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto byte = [&bytes](qsizetype k) { return uchar(bytes[k]); };
    const uchar lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    uint codePoint = 0;
    // Leads 0xC0 and 0xC1 are refused by these ranges, since they can only start an overlong
    // two-byte form; that is why the overlong check below covers only three and four bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) {
        return 0;
    }
    for (qsizetype k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // E0 80 80 builds code point 0 with three bytes and is refused; ED A0 80 builds U+D800, a
    // surrogate, and is refused as well.
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return overlong || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

// A carried byte is a lone low surrogate: the second half of a character
// beyond U+FFFF can have the same value, but follows its first half.
bool isCarriedByte(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    // Carried values run only from U+DC80 to U+DCFF, because bytes below 0x80 are always valid
    // UTF-8.
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && text[i - 1].isHighSurrogate());
}

}  // namespace

QString decodeFileName(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = utf8SequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // Flushes the valid run before the bad byte, then carries the byte: 61 FF 62 decodes to
        // "a", U+DCFF, "b".
        text += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        text += QChar(char16_t(0xDC00 + uchar(bytes[i])));
        runStart = ++i;
    }
    text += QString::fromUtf8(bytes.constData() + runStart, bytes.size() - runStart);
    return text;
}

QByteArray encodeFileName(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isCarriedByte(text, i)) {
            continue;
        }
        bytes += QStringView(text).sliced(runStart, i - runStart).toUtf8();
        bytes += char(text[i].unicode() - 0xDC00);
        runStart = i + 1;
    }
    bytes += QStringView(text).sliced(runStart).toUtf8();
    return bytes;
}
