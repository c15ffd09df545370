#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace platform {

// Turns a local path that lies on a mounted network share into the share's
// network form \\server\share\rest, which the players open.
class SharePaths {
public:
    virtual ~SharePaths() = default;
    // The network form of `path`, or `path` unchanged when it lies on no share.
    virtual QString networkPath(const QString& path) const = 0;
};

SharePaths& sharePaths();
std::unique_ptr<SharePaths> setSharePaths(std::unique_ptr<SharePaths> paths);

// The mapping on a given mount table (the text of /proc/self/mounts): a path
// under a CIFS/SMB mount of //server/share[/prefix], or under a GVFS folder
// "smb-share:server=...,share=..." (in a "gvfs" or ".gvfs" folder), becomes
// \\server\share[\prefix]\rest; any other path comes back unchanged.
QString mapToNetworkPath(const QString& path, const QByteArray& mountTable);

}  // namespace platform
