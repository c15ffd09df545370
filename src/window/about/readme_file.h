#pragma once

#include <QStringList>

#include <stdexcept>

// A file that could not be created or written; the message names it.
class EFCreateError : public std::runtime_error {
public:
    explicit EFCreateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Where "Readme.txt" goes: beside the executable, or beside the settings
// file when the executable's folder cannot be written.
QString Readme_Path(const QString& exePath);

// The lines as 7-bit ASCII, each ended by CR LF, no byte-order mark; a
// character outside ASCII becomes "?".
QByteArray Ascii_Lines(const QStringList& lines);

// Writes the lines to `path` as Ascii_Lines gives them, creating or replacing
// the file whole. Throws EFCreateError when it cannot.
void Write_Readme(const QString& path, const QStringList& lines);
