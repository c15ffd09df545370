#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What reading a file that should be an ordinary one gave.
enum class TFileRead {
    Read,        // the bytes are there
    Missing,     // nothing of that name (or a link to nothing)
    NotRegular,  // a pipe, a device, a folder: not opened for reading, never waited on
    Unreadable,  // there, but it cannot be read (permissions, an I/O error)
};

// Reads the whole file at `path` into `bytes` (empty unless Read). Links are
// followed. Anything but a regular file is refused without waiting: a named
// pipe would block the reader until a writer came, a device might never end.
TFileRead readRegularFile(const QString& path, QByteArray* bytes);

}  // namespace platform
