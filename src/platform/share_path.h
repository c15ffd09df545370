#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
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
    // `path` (a file name's bytes) with every "." and ".." step and every
    // link resolved, or empty when it (or a folder on its way) does not
    // exist or cannot be read. A look at the share: on one that stopped
    // answering it may not return.
    virtual QByteArray resolvedPath(const QByteArray& path) const;
};

SharePaths& sharePaths();
std::unique_ptr<SharePaths> setSharePaths(std::unique_ptr<SharePaths> paths);

// The mapping on a given mount table (the text of /proc/self/mounts): a path
// under a CIFS/SMB mount of //server/share[/prefix], or under a GVFS folder
// "smb-share:server=...,share=..." of a GVFS FUSE mount (a "gvfs" or ".gvfs"
// folder that the table lists as one: a folder of that name alone is none),
// becomes \\server\share[\prefix]\rest; any other path comes back unchanged.
QString mapToNetworkPath(const QString& path, const QByteArray& mountTable);

// The local path of \\server\share[\rest] under a CIFS/SMB mount of the mount
// table, or else under a GVFS "smb-share:server=...,share=..." folder among
// `gvfsFolders` (the names in the GVFS folder `gvfsRoot`, when the table
// lists that as a GVFS FUSE mount); server and share compare ignoring case.
// Empty when neither holds it.
QString mapToLocalPath(const QString& networkPath, const QByteArray& mountTable, const QString& gvfsRoot,
                       const QStringList& gvfsFolders);

// Whether the mount table lists `folder` as a GVFS FUSE mount.
bool isGvfsMount(const QString& folder, const QByteArray& mountTable);

// The attributes Windows keeps for a file on a share, where the mount shows
// them (a CIFS mount does, as the "user.cifs.dosattrib" attribute); 0 where
// it does not.
using TDosAttributes = std::uint32_t;
inline constexpr TDosAttributes kDosHidden = 0x2;
inline constexpr TDosAttributes kDosSystem = 0x4;
TDosAttributes dosAttributes(const QByteArray& path);

}  // namespace platform
