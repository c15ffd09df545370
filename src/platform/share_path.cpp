/*
 * Translates between local paths and \\server\share network paths using the text of a mount table.
 * mapToNetworkPath cleans an absolute path, then tries fromCifsMount, which picks the longest
 * CIFS/SMB mount point holding it, and then fromGvfsFolder, which looks for an smb-share: folder
 * directly under a GVFS FUSE mount. mapToLocalPath goes the other way: first through the CIFS/SMB
 * lines in table order, then through the given GVFS folder names. Each table line is read as the
 * whitespace-separated fields source, mount point and type, and unescapeMountField decodes their
 * octal escapes. Every function reads only its arguments and keeps no state.
 */
#include "share_path.h"

#include <QDir>
#include <QList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// Mount tables write blanks, tabs, line breaks and backslashes as \ooo.
QString unescapeMountField(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash; a backslash nearer the end is
        // copied as it is. Example: "My\040Films" becomes "My Films".
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits can reach 0777, so only codes that fit in a byte are decoded; a
            // failed or too large code keeps the backslash as a plain character.
            if (ok && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

QString Add_Slash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

QString windowsForm(const QString& server, const QString& shareAndPrefix, const QString& rest) {
    QString result = u"\\\\"_s + server + u'\\' + shareAndPrefix;
    if (!rest.isEmpty()) {
        result += u'\\' + rest;
    }
    // Every forward slash becomes a backslash, those of the prefix and of the rest alike:
    // windowsForm("nas", "media/films", "a/b.mkv") gives \\nas\media\films\a\b.mkv.
    return result.replace(u'/', u'\\');
}

// `rest` of `path` below `folder`, or null when the path is not inside it.
QString below(const QString& path, const QString& folder) {
    const QString base = folder.endsWith(u'/') ? folder.chopped(1) : folder;
    if (path == base) {
        // The folder itself gives an empty but non-null string, which callers tell apart from the
        // null string of a path outside it.
        return u""_s;
    }
    // Requiring the slash keeps /mnt/nas2/x from counting as inside /mnt/nas.
    if (path.startsWith(base + u'/')) {
        return path.sliced(base.size() + 1);
    }
    return {};
}

QString fromCifsMount(const QString& path, const QByteArray& mountTable) {
    static const QList<QByteArray> kTypes = {"cifs", "smb3", "smbfs"};
    QString bestMount;
    QString bestSource;
    for (const QByteArray& line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Other mounts are skipped: a line needs at least three fields, one of the three SMB types
        // and a source starting with //.
        if (fields.size() < 3 || !kTypes.contains(fields[2]) || !fields[0].startsWith("//")) {
            continue;
        }
        const QString mountPoint = QDir::cleanPath(unescapeMountField(fields[1]));
        // isNull rather than isEmpty, so a path equal to the mount point still matches; of all
        // mounts holding the path the longest mount point wins, so a share mounted inside another
        // maps to the inner one.
        if (below(path, mountPoint).isNull() || mountPoint.size() <= bestMount.size()) {
            continue;
        }
        bestMount = mountPoint;
        bestSource = unescapeMountField(fields[0]).sliced(2);
    }
    const qsizetype slash = bestSource.indexOf(u'/');
    // No mount found, a source without a slash, or an empty server before the slash all map to
    // nothing.
    if (bestMount.isEmpty() || slash <= 0) {
        return {};
    }
    QString shareAndPrefix = bestSource.sliced(slash + 1);
    while (shareAndPrefix.endsWith(u'/')) {
        shareAndPrefix.chop(1);
    }
    return windowsForm(bestSource.first(slash), shareAndPrefix, below(path, bestMount));
}

QString fromGvfsFolder(const QString& path, const QByteArray& mountTable) {
    const QStringList parts = path.split(u'/');
    // Index 0 is the empty part before the leading slash; parts.first(i) joined again is the
    // folder holding the smb-share: entry, and the mount table must list that folder itself as a
    // GVFS mount.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!parts[i].startsWith(u"smb-share:"_s) || (parts[i - 1] != u"gvfs"_s && parts[i - 1] != u".gvfs"_s) ||
            !isGvfsMount(parts.first(i).join(u'/'), mountTable)) {
            continue;
        }
        QString server;
        QString share;
        // 10 is the length of "smb-share:"; the rest is comma-separated key=value pairs with
        // percent-encoded values.
        for (const QString& pair : parts[i].sliced(10).split(u',')) {
            const QString key = pair.section(u'=', 0, 0);
            const QString value = QUrl::fromPercentEncoding(pair.section(u'=', 1).toUtf8());
            if (key == u"server"_s) {
                server = value;
            } else if (key == u"share"_s) {
                share = value;
            }
        }
        if (server.isEmpty() || share.isEmpty()) {
            // The first matching folder decides: without both server and share it maps to nothing,
            // and later parts are not tried.
            return {};
        }
        // Everything after the smb-share: folder is the rest:
        // .../gvfs/smb-share:server=nas,share=media/a/b.mkv gives \\nas\media\a\b.mkv.
        return windowsForm(server, share, parts.sliced(i + 1).join(u'/'));
    }
    return {};
}

struct TShareName {
    QString server;
    QString share;
};

// Server and share of a GVFS folder name "smb-share:server=...,share=...".
TShareName gvfsShare(const QString& name) {
    TShareName found;
    if (!name.startsWith(u"smb-share:"_s)) {
        return found;
    }
    for (const QString& pair : name.sliced(10).split(u',')) {
        const QString key = pair.section(u'=', 0, 0);
        const QString value = QUrl::fromPercentEncoding(pair.section(u'=', 1).toUtf8());
        if (key == u"server"_s) {
            found.server = value;
        } else if (key == u"share"_s) {
            found.share = value;
        }
    }
    return found;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// `parts` start with `prefix`'s parts, ignoring case.
bool startsWithParts(const QStringList& parts, const QStringList& prefix) {
    if (prefix.size() > parts.size()) {
        return false;
    }
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (!sameName(parts[i], prefix[i])) {
            return false;
        }
    }
    return true;
}

QString joined(const QString& base, const QStringList& rest) {
    return rest.isEmpty() ? base : Add_Slash(base) + rest.join(u'/');
}

}  // namespace

QString mapToLocalPath(const QString& networkPath, const QByteArray& mountTable, const QString& gvfsRoot,
                       const QStringList& gvfsFolders) {
    if (!networkPath.startsWith(u"\\\\"_s)) {
        return {};
    }
    // Empty steps are skipped, so doubled backslashes add nothing; parts[0] is the server and
    // parts[1] the share.
    const QStringList parts = networkPath.sliced(2).split(u'\\', Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        return {};
    }
    static const QList<QByteArray> kTypes = {"cifs", "smb3", "smbfs"};
    for (const QByteArray& line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3 || !kTypes.contains(fields[2]) || !fields[0].startsWith("//")) {
            continue;
        }
        // The source's steps (server, share and any prefix) must lead the network path's steps,
        // ignoring case. Unlike fromCifsMount, the first such line in table order wins, not the
        // longest.
        const QStringList source = unescapeMountField(fields[0]).sliced(2).split(u'/', Qt::SkipEmptyParts);
        if (source.size() >= 2 && startsWithParts(parts, source)) {
            // The remaining steps go below the mount point: \\NAS\media\films\a.mkv with
            // //nas/media mounted at /mnt/nas gives /mnt/nas/films/a.mkv.
            return joined(QDir::cleanPath(unescapeMountField(fields[1])), parts.sliced(source.size()));
        }
    }
    // The GVFS folder names count only when the table lists gvfsRoot as a GVFS FUSE mount.
    const QStringList gvfs = isGvfsMount(gvfsRoot, mountTable) ? gvfsFolders : QStringList();
    for (const QString& folder : gvfs) {
        const TShareName share = gvfsShare(folder);
        if (sameName(share.server, parts[0]) && sameName(share.share, parts[1])) {
            return joined(Add_Slash(gvfsRoot) + folder, parts.sliced(2));
        }
    }
    return {};
}

bool isGvfsMount(const QString& folder, const QByteArray& mountTable) {
    // The daemon of today, and the one of old GNOME versions (~/.gvfs).
    static const QList<QByteArray> kTypes = {"fuse.gvfsd-fuse", "fuse.gvfs-fuse-daemon"};
    if (!folder.startsWith(u'/')) {
        return false;
    }
    const QString clean = QDir::cleanPath(folder);
    for (const QByteArray& line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Only the type and the cleaned mount point are compared; the source field is not looked
        // at.
        if (fields.size() >= 3 && kTypes.contains(fields[2]) &&
            QDir::cleanPath(unescapeMountField(fields[1])) == clean) {
            return true;
        }
    }
    return false;
}

QString mapToNetworkPath(const QString& path, const QByteArray& mountTable) {
    if (!path.startsWith(u'/')) {
        return path;
    }
    const QString clean = QDir::cleanPath(path);
    QString mapped = fromCifsMount(clean, mountTable);
    if (mapped.isEmpty()) {
        mapped = fromGvfsFolder(clean, mountTable);
    }
    // When nothing maps, the caller gets back the path as it was passed, not its cleaned form.
    return mapped.isEmpty() ? path : mapped;
}

}  // namespace platform
