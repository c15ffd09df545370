#include "media_scan.h"

#include "file_name_codec.h"
#include "helpers.h"
#include "log_router.h"
#include "playlist_writer.h"
#include "settings.h"
#include "share_path.h"
#include "share_watch.h"
#include "shared_work.h"

#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

int n_PlayList_Type = 0;

namespace {

const QString kPlayListBaseName = u"QARN"_s;

// The listing of a large tree is shared by at most this many threads; the
// top folders are read this many levels deep to find the subfolders to share.
constexpr int kListingThreads = 4;
constexpr int kSharedLevels = 3;

// The masks in both forms the listing tests names against.
struct TMasks {
    QString text;      // upper-cased
    QByteArray bytes;  // the same as UTF-8, for extensions of plain ASCII
};

// Whether a name's extension (from its last ".") occurs in the masks,
// upper-cased. Names are tested as bytes: only an extension with bytes
// outside ASCII needs the decoded text (its upper case may differ).
bool matchesMasks(const char* name, size_t length, const TMasks& masks) {
    const void* lastDot = ::memrchr(name, '.', length);
    if (lastDot == nullptr) {
        return false;
    }
    const auto dot = size_t(static_cast<const char*>(lastDot) - name);
    char upper[32];
    const size_t extensionLength = length - dot;
    bool ascii = extensionLength <= sizeof upper;
    for (size_t i = 0; ascii && i < extensionLength; ++i) {
        const auto c = uchar(name[dot + i]);
        ascii = c < 0x80;
        upper[i] = char(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    if (ascii) {
        return masks.bytes.contains(QByteArrayView(upper, qsizetype(extensionLength)));
    }
    const QString decoded = decodeFileName(QByteArray(name + dot, qsizetype(extensionLength)));
    return masks.text.contains(decoded.toUpper());
}

// The folders Windows keeps on every drive for itself, whatever the mount
// shows of their attributes.
bool isWindowsSystemFolder(const char* name) {
    return ::strcasecmp(name, "$RECYCLE.BIN") == 0 || ::strcasecmp(name, "System Volume Information") == 0;
}

// Whether a folder is one the listing enters: a plain one, not one that
// Windows marks hidden or system.
bool isPlainFolder(const QByteArray& folder, const char* name) {
    if (name[0] == '.' || isWindowsSystemFolder(name)) {
        return false;
    }
    const platform::TDosAttributes attributes = platform::dosAttributes(folder + name);
    return (attributes & (platform::kDosHidden | platform::kDosSystem)) == 0;
}

void markLook(const TScanOptions& options) {
    if (options.watch != nullptr) {
        options.watch->mark();
    }
}

// One listed entry of a folder: its name's place in the folder's name bytes.
struct TDirEntry {
    qsizetype offset = 0;
    qsizetype length = 0;
    bool match = false;  // its extension is in the masks: listed
    bool enter = false;  // a plain folder: listed in turn
};

struct TFolder {
    QByteArray names;  // the listed names, one after the other
    std::vector<TDirEntry> entries;
};

// The entries of one folder in the order the file system gives them, read
// until `maxMatches` of them match (or to the end), and the folder closed
// again before any subfolder is opened: however deep the tree, a listing
// thread holds one descriptor at a time. Entries that are neither listed nor
// entered are passed over as bytes.
TFolder readFolder(const QByteArray& folder, const TMasks& masks, int maxMatches) {
    TFolder result;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return result;  // gone, unreadable or no folder: nothing below it
    }
    int matches = 0;
    while (matches < maxMatches) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), raw, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
        }
        const size_t length = std::strlen(raw);
        TDirEntry item;
        // The folder rule: only a plain folder is entered; a hidden one (its
        // name starts with ".", or Windows marks it hidden or system) is not,
        // nor a link to a folder, which can loop.
        item.enter = type == DT_DIR && isPlainFolder(folder, raw);
        item.match = matchesMasks(raw, length, masks);
        if (item.match) {
            ++matches;
        }
        if (item.match || item.enter) {
            item.offset = result.names.size();
            item.length = qsizetype(length);
            result.names.append(raw, qsizetype(length));
            result.entries.push_back(item);
        }
    }
    ::closedir(dir);
    return result;
}

// `base` followed by the name: one allocation for the usual ASCII name.
QString joinedPath(const QString& base, QByteArrayView name) {
    for (const char c : name) {
        if (uchar(c) >= 0x80) {
            return base + decodeFileName(name.toByteArray());
        }
    }
    QString path;
    path.reserve(base.size() + name.size());
    path.append(base).append(QLatin1StringView(name));
    return path;
}

void listInto(QStringList& out, const QString& folder, const QByteArray& folderBytes, const TMasks& masks,
              const TScanOptions& options) {
    if (options.cancelled != nullptr && options.cancelled->load(std::memory_order_relaxed)) {
        return;
    }
    const QString base = Add_Last_Char(folder, u'/');
    const QByteArray baseBytes = folderBytes.endsWith('/') || folderBytes.isEmpty() ? folderBytes : folderBytes + '/';
    const TFolder read = readFolder(baseBytes, masks, kMaxMatchesPerFolder);
    markLook(options);
    for (const TDirEntry& entry : read.entries) {
        const QByteArrayView name(read.names.constData() + entry.offset, entry.length);
        QString path = joinedPath(base, name);
        if (!entry.enter) {
            out.append(std::move(path));
            continue;
        }
        if (entry.match) {
            out.append(path);  // a folder whose name matches comes before its entries
        }
        listInto(out, path, baseBytes + name.toByteArray(), masks, options);
    }
}

// A stretch of the listing in its place: paths found, or a folder whose
// listing (with everything below it) still has to be done.
struct TPart {
    QStringList paths;
    QString folder;
    QByteArray folderBytes;
    bool pending = false;
};

// One level of listInto: the folder's own entries go into `parts` in their
// order, each plain subfolder as a pending part of its own.
void expandInto(std::vector<TPart>& parts, const TPart& pending, const TMasks& masks, const TScanOptions& options) {
    if (options.cancelled != nullptr && options.cancelled->load(std::memory_order_relaxed)) {
        return;
    }
    const QString base = Add_Last_Char(pending.folder, u'/');
    const QByteArray& folderBytes = pending.folderBytes;
    const QByteArray baseBytes = folderBytes.endsWith('/') || folderBytes.isEmpty() ? folderBytes : folderBytes + '/';
    const TFolder read = readFolder(baseBytes, masks, kMaxMatchesPerFolder);
    markLook(options);
    const auto found = [&parts]() -> QStringList& {
        if (parts.empty() || parts.back().pending) {
            parts.emplace_back();
        }
        return parts.back().paths;
    };
    for (const TDirEntry& entry : read.entries) {
        const QByteArrayView name(read.names.constData() + entry.offset, entry.length);
        QString path = joinedPath(base, name);
        if (!entry.enter) {
            found().append(std::move(path));
            continue;
        }
        if (entry.match) {
            found().append(path);  // a folder whose name matches comes before its entries
        }
        TPart sub;
        sub.folder = std::move(path);
        sub.folderBytes = baseBytes + name.toByteArray();
        sub.pending = true;
        parts.push_back(std::move(sub));
    }
}

// The listing of listInto, shared out: the top folders are read level by
// level until there are subfolders enough for a few threads, which then list
// one subfolder (and all below it) at a time. Every part keeps its place, so
// the order is the one listInto gives.
QStringList listShared(const QString& folder, const QByteArray& folderBytes, const TMasks& masks,
                       const TScanOptions& options) {
    const int threads = std::clamp(QThread::idealThreadCount(), 1, kListingThreads);
    std::vector<TPart> parts(1);
    parts.front().folder = folder;
    parts.front().folderBytes = folderBytes;
    parts.front().pending = true;
    for (int level = 0; level < kSharedLevels; ++level) {
        const auto pending = std::count_if(parts.begin(), parts.end(), [](const TPart& p) { return p.pending; });
        if (pending == 0 || pending >= 4 * threads) {
            break;
        }
        std::vector<TPart> next;
        for (TPart& part : parts) {
            if (part.pending) {
                expandInto(next, part, masks, options);
            } else if (!next.empty() && !next.back().pending) {
                next.back().paths.append(std::move(part.paths));
            } else {
                next.push_back(std::move(part));
            }
        }
        parts = std::move(next);
    }
    std::vector<TPart*> pending;
    for (TPart& part : parts) {
        if (part.pending) {
            pending.push_back(&part);
        }
    }
    runShared(pending.size(), kListingThreads, [&](size_t k) {
        listInto(pending[k]->paths, pending[k]->folder, pending[k]->folderBytes, masks, options);
    });
    qsizetype total = 0;
    for (const TPart& part : parts) {
        total += part.paths.size();
    }
    QStringList list;
    list.reserve(total);
    for (TPart& part : parts) {
        for (QString& path : part.paths) {
            list.append(std::move(path));
        }
    }
    return list;
}

enum class TDiscKind { None, Dvd, BluRay };

// What an entry shows of a disc folder: ".VOB" anywhere in it (exact case)
// makes it a DVD's, else ".m2ts" a Blu-ray's. One pass over its dots.
TDiscKind discKind(QStringView entry) {
    bool bluRay = false;
    for (qsizetype dot = entry.indexOf(u'.'); dot >= 0; dot = entry.indexOf(u'.', dot + 1)) {
        const QStringView rest = entry.sliced(dot);
        if (rest.startsWith(u".VOB")) {
            return TDiscKind::Dvd;
        }
        bluRay = bluRay || rest.startsWith(u".m2ts");
    }
    return bluRay ? TDiscKind::BluRay : TDiscKind::None;
}

}  // namespace

QString Media_Mask_Text() { return Settings.s_Audio_Mask.toUpper() + Settings.s_Video_Mask.toUpper(); }

TScanOptions scanOptionsFromSettings() {
    TScanOptions options;
    options.random = Settings.s_Show_Random == u"On"_s;
    options.playListType = n_PlayList_Type;
    return options;
}

QStringList File_List(const QString& folder, const QString& masks, const TScanOptions& options) {
    TMasks maskText;
    maskText.text = masks.isEmpty() ? Media_Mask_Text() : masks.toUpper();
    maskText.bytes = maskText.text.toUtf8();
    QStringList list;
    if (options.busyCursor) {
        options.busyCursor(true);
    }
    try {
        list = listShared(folder, encodeFileName(folder), maskText, options);
    } catch (...) {
        if (options.busyCursor) {
            options.busyCursor(false);
        }
        throw;
    }
    if (options.busyCursor) {
        options.busyCursor(false);
    }
    return list;
}

T_TmpRec Scan_Media(const QString& path, const QString& masks, const TScanOptions& options) {
    T_TmpRec result;
    result.s_Path_File = path;
    try {
        struct stat info {};
        const QByteArray local = encodeFileName(path);
        // stat, not open: a fifo or a device given as the path is never read.
        if (path.isEmpty() || ::stat(local.constData(), &info) != 0) {
            return result;
        }
        if (S_ISDIR(info.st_mode)) {
            markLook(options);
            QStringList list = options.lister ? options.lister(path, masks, options) : File_List(path, masks, options);
            markLook(options);
            if (options.cancelled != nullptr && options.cancelled->load()) {
                result.s_Path_File.clear();  // a listing cut short is no folder's playlist
                return result;
            }
            for (const QString& entry : std::as_const(list)) {
                const TDiscKind kind = discKind(entry);
                result.b_DVD = kind == TDiscKind::Dvd;
                result.b_BluRay = kind == TDiscKind::BluRay;
                if (kind != TDiscKind::None) {
                    break;
                }
            }
            if (!result.b_DVD && !result.b_BluRay) {
                const int order = options.random ? poShuffled : poSorted;
                const QString fileName = kPlayListBaseName + (options.playListType == pkM3u ? u".m3u"_s : u".pls"_s);
                result.s_Path_File = Save2PlayList(list, path, fileName, order, options.playListType, options.cancelled);
                markLook(options);
                struct stat written {};
                result.b_M3U = !result.s_Path_File.isEmpty() &&
                               ::stat(encodeFileName(result.s_Path_File).constData(), &written) == 0;
            }
        } else if (S_ISREG(info.st_mode)) {
            // Only a plain file is one to open; a fifo, device or socket is not.
            const QString upper = path.toUpper();
            result.b_File = true;
            result.b_ISO = upper.contains(u".ISO"_s);
            result.b_M3U = upper.contains(u".PLS"_s) || upper.contains(u".M3U"_s);
        }
    } catch (const std::exception& e) {
        Add_Log(u"Error: [1171] ["_s + QString::fromStdString(e.what()) + u']');
        result = T_TmpRec{};
        result.s_Path_File = path;
    }
    return result;
}
