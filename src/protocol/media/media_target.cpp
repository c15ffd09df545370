/*
 * Judges a path asked to be opened before anything is listed or written: it yields the canonical
 * local path on a mounted network share, or the outcome that refuses it. absoluteMediaPath first
 * makes a command-line path absolute, while resolvedNetworkPath settles the "." and ".." steps of
 * a network-form path inside its server and share. judgeMediaPath then lets SharePaths map that
 * path to its mount, resolve it, and map it back to confirm it still lies on a share.
 */
#include "media_target.h"

#include "file_name_codec.h"
#include "helpers.h"
#include "share_path.h"

#include <QStringList>

#include <stdlib.h>
#include <unistd.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The network path with its "." and ".." steps resolved below server and
// share, "\" between its names; empty when it names no share or climbs out.
QString resolvedNetworkPath(const QString& path, bool* climbsOut) {
    // Both separators split, and empty parts are dropped, so the leading "\\" or "//" leaves the
    // server as the first part and the share as the second.
    const QStringList parts = QString(path).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    const auto isStep = [](const QString& part) { return part == u"."_s || part == u".."_s; };
    // Without a server and a share, or with "." or ".." in their place, the path names no share.
    if (parts.size() < 2 || isStep(parts[0]) || isStep(parts[1])) {
        return {};
    }
    QStringList rest;
    for (const QString& part : parts.sliced(2)) {
        if (part == u".."_s) {
            // A ".." with nothing left above it would climb past the share: "//srv/m/../x" stops
            // here.
            if (rest.isEmpty()) {
                *climbsOut = true;
                return {};
            }
            rest.removeLast();
        } else if (part != u"."_s) {
            rest << part;
        }
    }
    // For example "\\srv\m\a\.\b\..\c" becomes "\\srv\m\a\c".
    return u"\\\\"_s + QStringList(parts.first(2) + rest).join(u'\\');
}

}  // namespace

bool isNetworkForm(const QString& path) { return path.startsWith(u"\\\\"_s) || path.startsWith(u"//"_s); }

QString absoluteMediaPath(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || isNetworkForm(path)) {
        return path;
    }
    const std::unique_ptr<char, decltype(&::free)> here(::getcwd(nullptr, 0), &::free);
    // When the working directory cannot be read, the path stays relative, and judgeMediaPath later
    // refuses it as NoShare.
    if (!here) {
        return path;
    }
    const QString folder = decodeFileName(QByteArray(here.get()));
    return Add_Last_Char(folder, u'/') + path;
}

TMediaTarget judgeMediaPath(const QString& path, const platform::SharePaths& shares) {
    TMediaTarget target;
    if (path.isEmpty()) {
        target.refusal = TOpenOutcome::Missing;
        return target;
    }
    QString local = path;
    if (isNetworkForm(path)) {
        bool climbsOut = false;
        const QString network = resolvedNetworkPath(path, &climbsOut);
        if (network.isEmpty()) {
            target.refusal = climbsOut ? TOpenOutcome::LeavesShare : TOpenOutcome::NoShare;
            return target;
        }
        local = shares.localPath(network);
        if (local.isEmpty()) {
            target.refusal = TOpenOutcome::NotMounted;
            return target;
        }
    } else if (!path.startsWith(u'/')) {
        target.refusal = TOpenOutcome::NoShare;  // relative to nothing a sender could mean
        return target;
    }
    // An empty resolved path means nothing is there.
    target.local = decodeFileName(shares.resolvedPath(encodeFileName(local)));
    if (target.local.isEmpty()) {
        target.refusal = TOpenOutcome::Missing;
    } else if (!shares.networkPath(target.local).startsWith(u"\\\\"_s)) {
        target.refusal = TOpenOutcome::NoShare;
    }
    return target;
}
