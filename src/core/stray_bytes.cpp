/*
 * Decoding walks the bytes. ASCII passes through, each valid UTF-8 sequence becomes its character,
 * and every other byte becomes U+DC00 plus that byte. Encoding scans for such characters that are
 * not preceded by a high surrogate. It writes the text between them as UTF-8 and each one as its
 * original byte.
 */
#include "stray_bytes.h"

namespace {

constexpr char16_t kStrayBase = 0xDC00;

// The default range 0x80..0xBF is the plain continuation byte; the first continuation of some
// leads uses a narrower range.
bool isContinuation(uchar byte, uchar low = 0x80, uchar high = 0xBF) { return byte >= low && byte <= high; }

// The length of the valid sequence at `at` and its code point; 0 when the
// byte there starts none.
int sequenceAt(QByteArrayView bytes, qsizetype at, char32_t* codePoint) {
    const auto lead = uchar(bytes[at]);
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // Only the first continuation byte is checked against the narrowed range. For E0 80 80 that
    // byte fails (0x80 < 0xA0), so all three bytes become stray bytes one at a time.
    if (at + length > bytes.size() || !isContinuation(uchar(bytes[at + 1]), low, high)) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        const auto byte = uchar(bytes[at + i]);
        if (!isContinuation(byte)) {
            return 0;
        }
        // Each continuation adds six bits. For C3 A9: 0xC3 & 0x1F = 0x03, and (0x03 << 6) | 0x29 =
        // 0xE9.
        value = value << 6 | (byte & 0x3F);
    }
    *codePoint = value;
    return length;
}

bool isStray(QStringView text, qsizetype at) {
    const char16_t unit = text[at].unicode();
    // A unit that follows a high surrogate is the low half of a real pair, not a kept byte.
    return unit >= kStrayBase + 0x80 && unit <= kStrayBase + 0xFF && (at == 0 || !text[at - 1].isHighSurrogate());
}

}  // namespace

QString decodeKeepingStrayBytes(QByteArrayView bytes, int* sequences, int* strays) {
    QString text;
    // Each byte yields at most one UTF-16 unit, because a four-byte sequence gives only two, so
    // the reservation is always enough.
    text.reserve(bytes.size());
    int sequenceCount = 0;
    int strayCount = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto byte = uchar(bytes[at]);
        if (byte < 0x80) {
            text += QLatin1Char(char(byte));
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        const int length = sequenceAt(bytes, at, &codePoint);
        if (length == 0) {
            // A byte that starts no valid sequence is kept as one character; 0xFF becomes U+DCFF
            // and the scan moves on by one byte.
            text += QChar(char16_t(kStrayBase + byte));
            ++strayCount;
            ++at;
            continue;
        }
        // Code points above U+FFFF need a high and a low surrogate.
        if (QChar::requiresSurrogates(codePoint)) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(char16_t(codePoint));  // U+FEFF too: here it is a character, not a mark
        }
        ++sequenceCount;
        at += length;
    }
    if (sequences != nullptr) {
        *sequences = sequenceCount;
    }
    if (strays != nullptr) {
        *strays = strayCount;
    }
    return text;
}

QByteArray encodeKeepingStrayBytes(QStringView text) {
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (isStray(text, at)) {
            bytes += text.sliced(runStart, at - runStart).toUtf8();
            // Subtracting the base gives back the byte 0x80..0xFF, and the next run of text starts
            // after it.
            bytes += char(text[at].unicode() - kStrayBase);
            runStart = at + 1;
        }
    }
    bytes += text.sliced(runStart).toUtf8();
    return bytes;
}
