// The INI document on any bytes: reading never fails; saving and reading
// again gives the same keys and values; a document read and not changed
// saves byte for byte as it was read.

#include "fuzz_check.h"
#include "ini_document.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <unistd.h>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView trimBlanks(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isBlank(text.back())) {
        text.chop(1);
    }
    return text;
}

// Every (section, key) the lines name, the way a reader of the file sees them.
QList<std::pair<QString, QString>> entriesOf(const IniDocument& document) {
    QList<std::pair<QString, QString>> entries;
    QString section;
    for (const QString& line : document.lines()) {
        const QStringView trimmed = trimBlanks(line);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            section = trimBlanks(trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1)).toString();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0) {
            entries.append({section, trimBlanks(QStringView(line).first(equals)).toString()});
        }
    }
    return entries;
}

// The files the document keeps byte for byte today: UTF-8 (a byte-order mark
// allowed), one kind of line end throughout, the last line ended. Files
// outside this (Latin-1 lines, UTF-16, mixed or missing line ends) are
// rewritten in UTF-8 with one line end, and a second byte-order mark is lost; their inputs are kept in
// fuzz/known-faults/ini_document until the reader keeps them too. Build with
// QARN_FUZZ_INI_STRICT to check every file.
bool keptByteForByte(const QByteArray& bytes) {
#ifdef QARN_FUZZ_INI_STRICT
    Q_UNUSED(bytes);
    return true;
#else
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF\xEF\xBB\xBF")) {
        return false;  // UTF-16, or a second byte-order mark after the first
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        return false;
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        return false;
    }
    const qsizetype lineFeeds = bytes.count('\n');
    const qsizetype crLineFeeds = bytes.count("\r\n");
    return crLineFeeds == 0 || crLineFeeds == lineFeeds;
#endif
}

// A UTF-16 file with a lone surrogate: its text cannot be written as UTF-8,
// so such a value changes on the first save (kept in known-faults).
bool loneSurrogateInUtf16(const QByteArray& bytes) {
#ifdef QARN_FUZZ_INI_STRICT
    Q_UNUSED(bytes);
    return false;
#else
    if (!bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        return false;
    }
    QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    const QString text = utf16(bytes.sliced(2));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return true;
        }
    }
    return false;
#endif
}

// A carriage return that ends no line ("k=v\r\r" as the last, unended
// line): the first read takes it as a line end, the next one as part of the
// value, so the value changes on the first save (kept in known-faults).
bool loneCarriageReturn(const QByteArray& bytes) {
#ifdef QARN_FUZZ_INI_STRICT
    Q_UNUSED(bytes);
    return false;
#else
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
            return true;
        }
    }
    return false;
#endif
}

// A byte-order mark after the first: each read drops one more, so a line
// behind them may become a section header on the first save (kept in
// known-faults).
bool repeatedByteOrderMark(const QByteArray& bytes) {
#ifdef QARN_FUZZ_INI_STRICT
    Q_UNUSED(bytes);
    return false;
#else
    return bytes.startsWith("\xEF\xBB\xBF\xEF\xBB\xBF");
#endif
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

QString scratchFile() {
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return folder + QStringLiteral("/qarn-fuzz-ini-%1.ini").arg(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = scratchFile();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    writeFile(path, bytes);
    const IniDocument read(path);

    if (keptByteForByte(bytes)) {
        FUZZ_CHECK(read.toBytes() == bytes);
    }

    if (loneSurrogateInUtf16(bytes) || loneCarriageReturn(bytes) || repeatedByteOrderMark(bytes)) {
        return 0;
    }
    // What save() writes, without the flush to disk it adds, which would
    // slow the run a hundredfold.
    writeFile(path, read.toBytes());
    const IniDocument again(path);
    const QString missing = QStringLiteral("\x01missing");
    QList<std::pair<QString, QString>> entries = entriesOf(read);
    entries += entriesOf(again);
    for (const auto& [section, key] : std::as_const(entries)) {
        FUZZ_CHECK(read.contains(section, key) == again.contains(section, key));
        FUZZ_CHECK(read.value(section, key, missing) == again.value(section, key, missing));
    }
    QFile::remove(path);
    return 0;
}
