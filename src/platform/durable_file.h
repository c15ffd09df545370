#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at `path` with `bytes` in one step: the new text goes to
// a temporary file beside it, which takes the old file's permission bits
// (and, when the superuser saves, its owner and group), is flushed to the
// disk, and only then takes the old file's name; the folder is flushed after
// that, so that a power cut leaves the old file or the new one, never an
// empty one. A new file gets the usual permissions (0666 less the umask). A
// symbolic link is followed: its target is replaced. False with `error` set
// when a step fails; the old file is then unchanged and no temporary file is
// left behind.
bool replaceFileDurably(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace platform
