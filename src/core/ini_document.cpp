#include "ini_document.h"

#include "errors.h"

#include <QFile>
#include <QFileInfo>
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

QString decode(const QByteArray& bytes, bool* hadBom) {
    *hadBom = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *hadBom = true;
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        *hadBom = true;
        const auto encoding = bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        return decoder(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return text;
}

}  // namespace

void IniDocument::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setText({});
        return;
    }
    bool bom = false;
    setText(decode(file.readAll(), &bom));
    m_bom = bom;
}

void IniDocument::setText(const QString& text) {
    m_bom = false;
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
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    return value.toString();
}

void IniDocument::setValue(QStringView section, QStringView key, const QString& value) {
    qsizetype header = findSection(section);
    if (header < 0) {
        m_lines << u'[' + section.toString() + u']';
        m_lines << key.toString() + u'=' + value;
        return;
    }
    const qsizetype index = findKey(header, key);
    if (index >= 0) {
        // Keep the key as the user spelled it; only the value changes.
        QString& line = m_lines[index];
        line = line.first(line.indexOf(u'=') + 1) + value;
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
    m_lines.insert(insertAt, key.toString() + u'=' + value);
}

QByteArray IniDocument::toBytes() const {
    QByteArray bytes;
    if (m_bom) {
        bytes = "\xEF\xBB\xBF";
    }
    const QByteArray eol = m_eol.toUtf8();
    for (const QString& line : m_lines) {
        bytes += line.toUtf8();
        bytes += eol;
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
