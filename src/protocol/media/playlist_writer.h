#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// Playlist kinds and orders that Save2PlayList takes.
enum TPlayListKind { pkPls = 0, pkM3u = 1 };
enum TPlayListOrder { poSorted = 1, poShuffled = 20 };

// Writes the entries of `list` (full paths below `folder`, as the folder
// listing gives them) as a playlist named `fileName` into `folder`: kind 1
// M3U, any other PLS; order 20 shuffled, any other sorted ignoring case in
// the user's locale. Entries are written relative to the folder, with "\"
// between folder names, titled by their relative path without their
// extension. UTF-8 with a byte-order mark, CR LF after every line. The file
// is replaced as a whole (a temporary file in the same folder, then a
// rename), so a failure leaves the previous playlist untouched. Returns the
// written file's path and empties the list, or returns empty when nothing
// was written (no entries, or the 909 failure line). `cancelled`, when given
// and set before the new file has taken the playlist's name, calls the
// writing off: nothing is replaced and no failure is logged.
QString Save2PlayList(QStringList& list, const QString& folder, const QString& fileName, int order, int kind,
                      const std::atomic<bool>* cancelled = nullptr);

// The relative path and title of one entry as the playlist writes them.
QString playListRelativePath(const QString& entry, const QString& folder);
QString playListTitle(const QString& relativePath);
// Whether a relative path names a file inside the folder and fits on one
// line: not empty, no leading "\", no ".." between backslashes, no CR or LF.
bool playListPathStaysInside(const QString& relativePath);
// Whether the writer keeps an entry of `folder`: no name below the folder
// holds a "\" (a player reads it as a step into a folder), and its relative
// path stays inside the folder (playListPathStaysInside).
bool playListKeepsEntry(const QString& entry, const QString& folder);
