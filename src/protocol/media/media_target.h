#pragma once

#include "open_outcome.h"

#include <QString>

#include <optional>

namespace platform {
class SharePaths;
}

// A path given on the command line, made absolute: a relative path is taken
// from the working directory; an absolute path or a network path
// (\\server\share\..., //server/share/...) stays as it is.
QString absoluteMediaPath(const QString& path);

// Whether `path` is written as a network path: \\server\share\... or, as the
// URL encoding of the command format turns "\" into "/", //server/share/...
bool isNetworkForm(const QString& path);

// Where a path to open leads, judged before anything is listed or written.
struct TMediaTarget {
    QString local;                        // the canonical local path on a share
    std::optional<TOpenOutcome> refusal;  // why it is not opened, if it is not
};

// Judges `path`: a network path has its "." and ".." steps resolved within
// its share (climbing out is refused) and is then found on its mount; a
// local path must be absolute. The local path is then resolved (".", "..",
// links) and must exist and lie on a network share. Reads the file system
// (may block on a share that stopped answering): not on the main thread of
// the window.
TMediaTarget judgeMediaPath(const QString& path, const platform::SharePaths& shares);
