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
// chain of symbolic links is followed to its end: the file it ends at is
// replaced (or made, when the last link points to no file yet), every link
// stays. A path that names something other than a regular file (a pipe, a
// device, a folder) is left alone. False with `error` set when a step fails;
// the old file is then unchanged and no temporary file is left behind.
bool replaceFileDurably(const QString& path, const QByteArray& bytes, QString* error);

// The absolute path that `path` names once every symbolic link on the way to
// it has been followed: the path itself when it is no link, the place a last
// link points to when no file is there. Empty when the links go round in a
// circle or deeper than the system follows.
QString finalLinkTarget(const QString& path);

// Removes the temporary files that a replacement of `path` left behind
// because the process writing them was killed: only files named as
// replaceFileDurably names its own, regular, of this user, whose writer has
// ended (no live process of that number, no lock held on the file). A
// replacement that a live process is writing stays. Returns how many went.
int removeStaleReplacements(const QString& path);

}  // namespace platform
