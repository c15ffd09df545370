#include "ini_document.h"

#include "durable_file.h"
#include "errors.h"
#include "stray_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// A value loses blanks at its ends, and a carriage return at its end (a
// stray one before the line end, which the line end does not take along).
QStringView trimValue(QStringView text) {
    text = trimBlanks(text);
    while (!text.isEmpty() && (text.back() == u'\r' || isBlank(text.back()))) {
        text.chop(1);
    }
    return text;
}

// A line of a file without a byte-order mark for UTF-16 is UTF-8. A stray
// byte (one hand edit in another encoding) is kept as it is (see
// stray_bytes.h): the rest of its line reads as written, and the byte is
// written back as itself wherever its text goes, never as other characters.
// A byte-order mark that starts a later line is a character of that line.
QString decodeLine(QByteArrayView bytes) { return decodeKeepingStrayBytes(bytes); }

// A value that must be written escaped: a control character would end the
// line or corrupt it, and a value that already looks escaped must not be
// decoded on the way back.
bool needsEscape(const QString& value) {
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return true;
        }
    }
    return value.startsWith(u"\\\""_s) && value.size() >= 3 && value.endsWith(u'"');
}

// The escaped form: a backslash, then the value as a JSON string literal.
QString escaped(const QString& value) {
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return u'\\' + QString::fromUtf8(json.sliced(1, json.size() - 2));
}

// Reads the escaped form back; false when `raw` is not one.
bool unescaped(QStringView raw, QString* value) {
    if (raw.size() < 3 || !raw.startsWith(u"\\\"") || !raw.endsWith(u'"')) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + raw.sliced(1).toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1 ||
        !document.array().at(0).isString()) {
        return false;
    }
    *value = document.array().at(0).toString();
    return true;
}

// A value whose ends would be lost on reading (blanks, or a pair of quotes)
// is kept whole inside one more pair of double quotes.
bool needsQuotes(const QString& value) {
    if (value.isEmpty()) {
        return false;
    }
    if (isBlank(value.front()) || isBlank(value.back())) {
        return true;
    }
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
}

}  // namespace

platform::TFileRead IniDocument::load(const QString& path) {
    QByteArray bytes;
    const platform::TFileRead outcome = platform::readRegularFile(path, &bytes);
    setText({});
    if (outcome != platform::TFileRead::Read) {
        return outcome;
    }
    Encoding encoding = Encoding::Utf8;
    qsizetype bomSize = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = Encoding::Utf16LE;
        bomSize = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = Encoding::Utf16BE;
        bomSize = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        bomSize = 3;
    }
    m_encoding = encoding;
    m_bom = bomSize > 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(bomSize);
    // Lines end at a line feed; a carriage return before it belongs to the
    // line end. In UTF-16 both are whole code units, so a line's bytes keep
    // their pairs (a stray odd byte at the end stays with the last line).
    const qsizetype unit = encoding == Encoding::Utf8 ? 1 : 2;
    const auto codeUnitAt = [&](qsizetype at) -> char16_t {
        if (unit == 1) {
            return char16_t(uchar(body[at]));
        }
        const auto lo = uchar(body[at + (encoding == Encoding::Utf16LE ? 0 : 1)]);
        const auto hi = uchar(body[at + (encoding == Encoding::Utf16LE ? 1 : 0)]);
        return char16_t(hi << 8 | lo);
    };
    std::optional<QStringDecoder> utf16;
    if (encoding != Encoding::Utf8) {
        utf16.emplace(encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    }
    bool crlf = false;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = start;
        while (end + unit <= body.size() && codeUnitAt(end) != u'\n') {
            end += unit;
        }
        const bool ended = end + unit <= body.size();
        if (!ended) {
            end = body.size();
        }
        const QByteArrayView raw = body.sliced(start, end - start);
        QByteArrayView content = raw;
        if (content.size() >= unit && (content.size() - unit) % unit == 0 &&
            codeUnitAt(start + content.size() - unit) == u'\r') {
            content.chop(unit);
            crlf = crlf || ended;
        }
        m_lines << (utf16 ? (*utf16)(content) : decodeLine(content));
        m_raw << raw.toByteArray();
        m_lastLineUnended = !ended;
        start = end + (ended ? unit : 0);
    }
    m_eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return outcome;
}

void IniDocument::setText(const QString& text) {
    m_bom = false;
    m_encoding = Encoding::Utf8;
    m_lastLineUnended = false;
    m_eol = text.contains(u"\r\n"_s) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_lines = text.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) {
        m_lines.removeLast();  // the text ended with a line break
    }
    for (QString& line : m_lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    m_raw = QList<QByteArray>(m_lines.size());
}

void IniDocument::putLine(qsizetype index, const QString& text, bool insert) {
    if (insert) {
        m_lines.insert(index, text);
        m_raw.insert(index, QByteArray());
    } else {
        m_lines[index] = text;
        m_raw[index] = QByteArray();
    }
}

bool IniDocument::sectionName(QStringView line, QStringView* name) {
    const QStringView trimmed = trimBlanks(line);
    if (!trimmed.startsWith(u'[')) {
        return false;
    }
    qsizetype close = trimmed.indexOf(u']');
    if (close < 0) {
        close = trimmed.size();
    }
    *name = trimBlanks(trimmed.sliced(1, close - 1));
    return true;
}

bool IniDocument::keyLine(QStringView line, KeyLine* parsed) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
        return false;
    }
    const QStringView key = trimBlanks(line.first(equals));
    if (key.startsWith(u';') || key.startsWith(u'#')) {
        return false;  // a commented-out entry
    }
    parsed->key = key;
    parsed->rawValue = line.sliced(equals + 1);
    return true;
}

qsizetype IniDocument::findSection(QStringView section) const {
    QStringView name;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (sectionName(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

qsizetype IniDocument::findKey(qsizetype header, QStringView key) const {
    QStringView name;
    KeyLine parsed;
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        if (sectionName(m_lines[i], &name)) {
            break;
        }
        if (keyLine(m_lines[i], &parsed) && parsed.key.compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool IniDocument::contains(QStringView section, QStringView key) const {
    const qsizetype header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QString IniDocument::value(QStringView section, QStringView key, const QString& defaultValue) const {
    const qsizetype header = findSection(section);
    const qsizetype index = header < 0 ? -1 : findKey(header, key);
    if (index < 0) {
        return defaultValue;
    }
    KeyLine parsed;
    keyLine(m_lines[index], &parsed);
    QStringView value = trimValue(parsed.rawValue);
    QString decoded;
    if (unescaped(value, &decoded)) {
        return decoded;
    }
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    return value.toString();
}

void IniDocument::setValue(QStringView section, QStringView key, const QString& rawValue) {
    const QString value = needsEscape(rawValue)   ? escaped(rawValue)
                          : needsQuotes(rawValue) ? u'"' + rawValue + u'"'
                                                  : rawValue;
    qsizetype header = findSection(section);
    if (header < 0) {
        putLine(m_lines.size(), u'[' + section.toString() + u']', true);
        putLine(m_lines.size(), key.toString() + u'=' + value, true);
        return;
    }
    const qsizetype index = findKey(header, key);
    if (index >= 0) {
        // Keep the key as the user spelled it; only the value changes. A line
        // that would read the same keeps its bytes.
        const QString& line = m_lines[index];
        const QString updated = line.first(line.indexOf(u'=') + 1) + value;
        if (updated != line) {
            putLine(index, updated, false);
        }
        return;
    }
    // After the last non-blank line of the section, so that blank lines that
    // separate it from the next section stay where they are.
    qsizetype insertAt = header + 1;
    QStringView name;
    for (qsizetype i = header + 1; i < m_lines.size() && !sectionName(m_lines[i], &name); ++i) {
        if (!trimBlanks(m_lines[i]).isEmpty()) {
            insertAt = i + 1;
        }
    }
    putLine(insertAt, key.toString() + u'=' + value, true);
}

QByteArray IniDocument::toBytes() const {
    // Unchanged lines go back in the bytes they were read from, their line
    // feed in the file's encoding; new or changed lines are encoded anew.
    std::optional<QStringEncoder> utf16;
    if (m_encoding != Encoding::Utf8) {
        utf16.emplace(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                      QStringEncoder::Flag::Stateless);
    }
    const auto encode = [&utf16](const QString& text) -> QByteArray {
        return utf16 ? QByteArray((*utf16)(text)) : encodeKeepingStrayBytes(text);
    };
    QByteArray bytes;
    if (m_bom) {
        bytes = utf16 ? (m_encoding == Encoding::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF"))
                      : QByteArray("\xEF\xBB\xBF");
    }
    const QByteArray eol = encode(m_eol);
    const QByteArray lineFeed = encode(QStringLiteral("\n"));
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const bool last = i == m_lines.size() - 1;
        // A UTF-16 line that ends in half a code unit (only the last line
        // can) is written as text once lines follow it, so they keep their
        // alignment; the half unit read as a replacement character anyway.
        const bool halfUnit = utf16 && m_raw[i].size() % 2 != 0 && !last;
        if (!m_raw[i].isNull() && !halfUnit) {
            bytes += m_raw[i];
            if (!(last && m_lastLineUnended)) {
                bytes += lineFeed;
            }
        } else {
            bytes += encode(m_lines[i]);
            bytes += eol;
        }
    }
    return bytes;
}

void IniDocument::save(const QString& path) const {
    const QString error = u"Unable to write to "_s + path;
    const QFileInfo existing(path);
    // A file the user made read-only is left alone, as the system would; a
    // file without any write permission is read-only also to the superuser,
    // whom the system would let write it.
    constexpr QFile::Permissions kWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (existing.exists() && (!existing.isWritable() || (existing.permissions() & kWrite) == 0)) {
        throw EIniWriteError(error);
    }
    QString reason;
    if (!platform::replaceFileDurably(path, toBytes(), &reason)) {
        throw EIniWriteError(error);
    }
}
