// The INI document on any bytes: reading never fails; a document read and
// not changed saves byte for byte as it was read (so reading it again gives
// the same keys and values); after one value is written, saving and reading
// again gives that value back and every other key and value unchanged.

#include "fuzz_check.h"
#include "ini_document.h"

#include <QDir>
#include <QFile>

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

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

QString scratchFile() {
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return folder + QStringLiteral("/qarn-fuzz-ini-%1.ini").arg(getpid());
}

bool sameKey(const std::pair<QString, QString>& entry, const QString& section, const QString& key) {
    return entry.first.compare(section, Qt::CaseInsensitive) == 0 &&
           entry.second.compare(key, Qt::CaseInsensitive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = scratchFile();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    writeFile(path, bytes);
    const IniDocument read(path);

    // Not changed: saved byte for byte (and so read again the same).
    FUZZ_CHECK(read.toBytes() == bytes);

    // One value written, any text (taken from the input's end), under a key
    // the program writes: saved and read again, it reads back as itself and
    // every other entry keeps its value. What save() writes is written here
    // without the flush to disk it adds, which would slow the run a
    // hundredfold.
    const QString section = QStringLiteral("Players");
    const QString key = QStringLiteral("Active_Player");
    const QString value = QString::fromUtf8(bytes.right(24));
    IniDocument changed = read;
    changed.setValue(section, key, value);
    writeFile(path, changed.toBytes());
    const IniDocument again(path);
    FUZZ_CHECK(again.value(section, key) == value);
    const QString missing = QStringLiteral("\x01missing");
    QList<std::pair<QString, QString>> entries = entriesOf(read);
    entries += entriesOf(again);
    for (const auto& entry : std::as_const(entries)) {
        if (!sameKey(entry, section, key)) {
            FUZZ_CHECK(read.contains(entry.first, entry.second) == again.contains(entry.first, entry.second));
            FUZZ_CHECK(read.value(entry.first, entry.second, missing) ==
                       again.value(entry.first, entry.second, missing));
        }
    }
    QFile::remove(path);
    return 0;
}
