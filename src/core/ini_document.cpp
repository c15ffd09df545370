#include "ini_document.h"

#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringDecoder>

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

bool isValidUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8(bytes);
    return !utf8.hasError();
}

QString decodeLine(QByteArrayView bytes) {
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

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

void IniDocument::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setText({});
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool le = bytes.startsWith("\xFF\xFE");
        QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        setText(decoder(bytes.mid(2)));
        m_bom = true;
        m_encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        return;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = QByteArrayView(bytes).sliced(bom ? 3 : 0);
    setText({});
    m_bom = bom;
    bool crlf = false;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('\n', start);
        const bool ended = end >= 0;
        if (!ended) {
            end = body.size();
        }
        const QByteArrayView raw = body.sliced(start, end - start);
        QByteArrayView content = raw;
        if (content.endsWith('\r')) {
            content.chop(1);
            crlf = crlf || ended;
        }
        m_lines << decodeLine(content);
        m_raw << raw.toByteArray();
        m_lastLineUnended = !ended;
        start = end + 1;
    }
    m_eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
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
    QStringView value = trimBlanks(parsed.rawValue);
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
    if (m_encoding != Encoding::Utf8) {
        // A UTF-16 file stays UTF-16, so its lines keep their bytes.
        QString text;
        for (const QString& line : m_lines) {
            text += line + m_eol;
        }
        QStringEncoder encoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        return encoder(text);
    }
    QByteArray bytes;
    if (m_bom) {
        bytes = "\xEF\xBB\xBF";
    }
    const QByteArray eol = m_eol.toUtf8();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const bool last = i == m_lines.size() - 1;
        if (!m_raw[i].isNull()) {
            bytes += m_raw[i];
            if (!(last && m_lastLineUnended)) {
                bytes += '\n';
            }
        } else {
            bytes += m_lines[i].toUtf8();
            bytes += eol;
        }
    }
    return bytes;
}

void IniDocument::save(const QString& path) const {
    const QString error = u"Unable to write to "_s + path;
    const QFileInfo existing(path);
    // A file the user made read-only is left alone, as the system would.
    if (existing.exists() && !existing.isWritable()) {
        throw EIniWriteError(error);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw EIniWriteError(error);
    }
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw EIniWriteError(error);
    }
}
