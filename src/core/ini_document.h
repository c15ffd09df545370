#pragma once

#include "regular_file.h"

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

    // Reads the file and says how that went; a missing or unreadable file,
    // and anything that is not a regular file (which is not waited on), gives
    // an empty document.
    // UTF-16 with a byte-order mark is understood; otherwise the file is
    // UTF-8, and a byte that is not part of valid UTF-8 is kept as it is
    // (stray_bytes.h): it changes neither how the other lines read nor the
    // rest of its own line, and a value that holds it is written back with
    // the same byte. A line that is not changed is written back in exactly
    // the bytes it was read from, its own line end included (or none, for a
    // last line without one), in either encoding.
    platform::TFileRead load(const QString& path);
    // Replaces the document with `text`.
    void setText(const QString& text);

    bool contains(QStringView section, QStringView key) const;
    // The value of `key` in `section`, or `defaultValue` when either is missing.
    // A key that stands with an empty value reads as empty. The value loses
    // the blanks at its ends and any carriage return at its end.
    QString value(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    // Writes `value` so that it reads back as itself: an ordinary value as it
    // is; one with blanks or quotes at its ends inside a pair of double
    // quotes; one with a line break or another control character (which would
    // start a new key or section) as an escaped string, \"...\" (a backslash,
    // then a JSON string literal).
    void setValue(QStringView section, QStringView key, const QString& value);

    // The whole file as it would be written, in UTF-8.
    QByteArray toBytes() const;
    // Writes the document to `path` in one step: the new text goes to a
    // temporary file beside it that replaces the old file only when complete
    // and on the disk; the file keeps its permissions. A chain of links is
    // followed to the file it ends at. A file without any write permission is
    // not written, whoever runs, nor is anything but a regular file. Throws
    // EIniWriteError("Unable to write to " + path) on failure; the old file
    // is then unchanged.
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

    enum class Encoding { Utf8, Utf16LE, Utf16BE };
    // Replaces line `index` (or inserts a new one there) with `text`; it is
    // written as text from now on.
    void putLine(qsizetype index, const QString& text, bool insert);

    QStringList m_lines;
    // The bytes each line was read from, its "\r" included; null for a line
    // that is new or changed. Parallel to m_lines.
    QList<QByteArray> m_raw;
    bool m_lastLineUnended = false;  // the file's last line had no line break
    QString m_eol = QStringLiteral("\n");
    bool m_bom = false;
    Encoding m_encoding = Encoding::Utf8;
};
