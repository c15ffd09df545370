#pragma once

#include <QString>
#include <QStringList>

// An INI file held as its lines, read and updated by the rules of the Windows
// profile functions: section and key names match regardless of letter case,
// a value loses its surrounding blanks and one pair of surrounding quotes when
// it is read, and an update touches only the line of the key it writes (a
// missing key goes to the end of its section, a missing section to the end of
// the file). Every other line stays as it was, in its place.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(const QString& path) { load(path); }

    // Reads the file; a missing or unreadable file gives an empty document.
    // UTF-8 (with or without a byte-order mark) and UTF-16 with a byte-order
    // mark are understood; other bytes are taken as Latin-1.
    void load(const QString& path);
    // Replaces the document with `text`.
    void setText(const QString& text);

    bool contains(QStringView section, QStringView key) const;
    // The value of `key` in `section`, or `defaultValue` when either is missing.
    // A key that stands with an empty value reads as empty.
    QString value(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    void setValue(QStringView section, QStringView key, const QString& value);

    // The whole file as it would be written, in UTF-8.
    QByteArray toBytes() const;
    // Writes the document to `path` in one step: the new text goes to a
    // temporary file beside it that replaces the old file only when complete.
    // Throws EIniWriteError("Unable to write to " + path) on failure; the old
    // file is then unchanged.
    void save(const QString& path) const;

    const QStringList& lines() const { return m_lines; }

private:
    struct KeyLine {
        QStringView key;
        QStringView rawValue;
    };
    static bool sectionName(QStringView line, QStringView* name);
    static bool keyLine(QStringView line, KeyLine* parsed);
    // Index of the header line of `section`, or -1.
    qsizetype findSection(QStringView section) const;
    // Index of the line of `key` inside the section whose header is at `header`, or -1.
    qsizetype findKey(qsizetype header, QStringView key) const;

    QStringList m_lines;
    QString m_eol = QStringLiteral("\n");
    bool m_bom = false;
};
