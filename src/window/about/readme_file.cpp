/*
 * Decides where Readme.txt is written and writes the help lines there as ASCII with CR LF endings.
 * Readme_Path picks the folder, Ascii_Lines builds the bytes, and Write_Readme saves them through
 * QSaveFile, throwing EFCreateError when opening or committing fails.
 */
#include "readme_file.h"

#include "ini_location.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

QString Readme_Path(const QString& exePath) {
    const QFileInfo exe(exePath);
    // Only the folder's own writability is tested; the executable file itself is not checked.
    const QFileInfo folder(exe.absolutePath());
    const QString dir =
        folder.isWritable() ? exe.absolutePath() : QFileInfo(platform::iniFilePath(exePath)).absolutePath();
    return QDir(dir).filePath(u"Readme.txt"_s);
}

QByteArray Ascii_Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        // toUcs4 yields whole code points, so a character outside the BMP becomes one "?" and not
        // two, one for each UTF-16 half.
        for (const char32_t c : line.toUcs4()) {
            bytes += c < 0x80 ? char(c) : '?';
        }
        bytes += "\r\n";
    }
    return bytes;
}

void Write_Readme(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    // A file that may be replaced in a folder that may not be written to.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        throw EFCreateError(u"Cannot create file \"%1\". %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    file.write(Ascii_Lines(lines));
    if (!file.commit()) {
        throw EFCreateError(u"Cannot write file \"%1\". %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}
