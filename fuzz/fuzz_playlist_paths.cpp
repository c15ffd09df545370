// The playlist writer's path rules on any file names. Properties besides
// "no crash":
// - a file name's bytes survive the trip to text and back;
// - an entry the writer keeps has no "\" in a name below the folder, and
//   a relative path that stays inside the folder and on one line, and a
//   title on one line;
// - where the folder's path stands once in the entry (always, unless a
//   subfolder repeats it), the relative path is the entry's part below the
//   folder with "\" between names.
//
// Input: the folder's path, then file and folder names, cut at NUL bytes
// (NUL cannot be part of a Linux file name); "/" inside a field separates
// subfolders.

#include "file_name_codec.h"
#include "fuzz_check.h"
#include "helpers.h"
#include "playlist_writer.h"

namespace {

bool holdsLineBreak(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::fields(data, size, 8);

    for (const QByteArray& part : parts) {
        FUZZ_CHECK(encodeFileName(decodeFileName(part)) == part);
    }

    // The folder as the listing gives it: an absolute path, maybe with a
    // trailing "/".
    const QString folder = u'/' + decodeFileName(parts[0]);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Names as a listing gives them: never empty, ".", or "..".
        QStringList names;
        for (const QByteArray& name : parts[i].split('/')) {
            if (name.isEmpty() || name == "." || name == "..") {
                continue;
            }
            names << decodeFileName(name);
        }
        if (names.isEmpty()) {
            continue;
        }
        const QString below = names.join(u'/');
        const QString entry = Add_Last_Char(folder, u'/') + below;
        const QString relative = playListRelativePath(entry, folder);
        const QString title = playListTitle(relative);
        if (!playListKeepsEntry(entry, folder)) {
            continue;  // left out of the playlist
        }
        FUZZ_CHECK(!below.contains(u'\\'));
        FUZZ_CHECK(playListPathStaysInside(relative));
        // Inside the folder: no part goes up, none starts at the root.
        const QStringList steps = relative.split(u'\\');
        FUZZ_CHECK(!steps.first().isEmpty());
        FUZZ_CHECK(!steps.contains(QStringLiteral("..")));
        FUZZ_CHECK(!holdsLineBreak(relative));
        FUZZ_CHECK(!holdsLineBreak(title));
        FUZZ_CHECK(title.size() <= relative.size());

        const QString prefix = Add_Last_Char(folder, u'/');
        if (entry.indexOf(prefix, prefix.size()) < 0) {
            FUZZ_CHECK(relative == QString(below).replace(u'/', u'\\'));
        }
    }
    return 0;
}
