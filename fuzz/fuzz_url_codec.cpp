// The payload encoding on any text: decoding the encoding gives the text back
// (with backslashes as slashes); the encoding holds only characters allowed
// raw in a request line, and every "%" starts an escape. The request target
// built from any path and payload holds nothing a request line cannot carry.

#include "fuzz_check.h"
#include "url_codec.h"

#include <QUrl>

namespace {

bool isHexUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Unreserved characters, sub-delimiters and ":" "@" "/" "?": what a query may
// hold without escaping (RFC 3986), "%" aside.
bool allowedRaw(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return QByteArrayView("-._~!$&'()*+,;=:@/?").contains(c);
}

// Every "%" is followed by two upper-case hex digits.
bool escapesWellFormed(QByteArrayView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && (i + 2 >= text.size() || !isHexUpper(text[i + 1]) || !isHexUpper(text[i + 2]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::fields(data, size, 2);
    const QString payload = QString::fromUtf8(parts[1]);

    const QString encoded = Url_Encode(payload);
    const QByteArray wire = encoded.toLatin1();
    FUZZ_CHECK(QString::fromLatin1(wire) == encoded);  // ASCII only
    for (const char c : wire) {
        FUZZ_CHECK(c == '%' || allowedRaw(c));
    }
    FUZZ_CHECK(escapesWellFormed(wire));
    FUZZ_CHECK(QUrl::fromPercentEncoding(wire) == QString(payload).replace(u'\\', u'/'));

    // The path keeps what it has escaped already; what it cannot carry raw is escaped.
    const QString path = QString::fromUtf8(parts[0]);
    const QByteArray target = requestTarget(path, payload);
    FUZZ_CHECK(target.endsWith(wire));
    for (const char c : target) {
        FUZZ_CHECK(c > 0x20 && c < 0x7F && !QByteArrayView("\"<>\\^`{|}#").contains(c));
    }
    const QByteArray encodedPath = target.first(target.size() - wire.size());
    FUZZ_CHECK(escapesWellFormed(encodedPath) || path.contains(u'%'));
    if (!path.contains(u'%')) {
        FUZZ_CHECK(QUrl::fromPercentEncoding(encodedPath) == path);
    }
    return 0;
}
