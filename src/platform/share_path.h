#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// Turns a local path that lies on a mounted network share into the share's
// network form \\server\share\rest, which the players open.
class SharePaths {
public:
    virtual ~SharePaths() = default;
    // The network form of `path`, or `path` unchanged when it lies on no share.
    virtual QString networkPath(const QString& path) const = 0;
    // The other way: the local path of a network path \\server\share\rest
    // on a mounted share, or empty when no mount holds it.
    virtual QString localPath(const QString& networkPath) const {
        Q_UNUSED(networkPath);
        return {};
    }
};

SharePaths& sharePaths();
std::unique_ptr<SharePaths> setSharePaths(std::unique_ptr<SharePaths> paths);

// The mapping on a given mount table (the text of /proc/self/mounts): a path
// under a CIFS/SMB mount of //server/share[/prefix], or under a GVFS folder
// "smb-share:server=...,share=..." (in a "gvfs" or ".gvfs" folder), becomes
// \\server\share[\prefix]\rest; any other path comes back unchanged.
QString mapToNetworkPath(const QString& path, const QByteArray& mountTable);

// The local path of \\server\share[\rest] under a CIFS/SMB mount of the mount
// table, or else under a GVFS "smb-share:server=...,share=..." folder among
// `gvfsFolders` (the names in the GVFS folder `gvfsRoot`); server and share
// compare ignoring case. Empty when neither holds it.
QString mapToLocalPath(const QString& networkPath, const QByteArray& mountTable, const QString& gvfsRoot,
                       const QStringList& gvfsFolders);

}  // namespace platform
