#pragma once

// Builds small media trees on disk for the media-open tests; names are raw
// bytes, so that names which are no valid UTF-8 can be made too.

#include "file_name_codec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media_tree {

// Creates the file `relative` (folders on the way included) below `root`.
inline bool addFile(const QString& root, const QByteArray& relative, const QByteArray& content = "x") {
    const QByteArray path = encodeFileName(root) + '/' + relative;
    const qsizetype slash = path.lastIndexOf('/');
    if (!QDir().mkpath(decodeFileName(path.first(slash)))) {
        return false;
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Entries of `folder` whose names start with ".QARN" (a left-over temporary file).
inline QStringList leftOvers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".QARN*")}, QDir::Files | QDir::Hidden);
}

}  // namespace media_tree
