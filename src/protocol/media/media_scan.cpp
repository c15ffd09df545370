#include "media_scan.h"

#include "file_name_codec.h"
#include "helpers.h"
#include "log_router.h"
#include "playlist_writer.h"
#include "settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

int n_PlayList_Type = 0;

namespace {

const QString kPlayListBaseName = u"QARN"_s;

struct TDirEntry {
    QString name;
    bool match = false;  // its extension is in the masks: listed
    bool enter = false;  // a plain folder: listed in turn
};

// The entries of one folder in the order the file system gives them, read
// until `maxMatches` of them match (or to the end), and the folder closed
// again before any subfolder is opened: deep trees use one descriptor.
std::vector<TDirEntry> readFolder(const QByteArray& folder, const QString& masks, int maxMatches) {
    std::vector<TDirEntry> entries;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return entries;  // gone, unreadable or no folder: nothing below it
    }
    int matches = 0;
    while (matches < maxMatches) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), raw, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
        }
        TDirEntry item;
        item.name = decodeFileName(QByteArray(raw));
        // The folder rule: only a plain folder is entered; a hidden one (its
        // name starts with ".") is not, nor a link to a folder, which can loop.
        item.enter = type == DT_DIR && raw[0] != '.';
        const qsizetype dot = item.name.lastIndexOf(u'.');
        item.match = dot >= 0 && masks.contains(item.name.sliced(dot).toUpper());
        if (item.match) {
            ++matches;
        }
        if (item.match || item.enter) {
            entries.push_back(std::move(item));
        }
    }
    ::closedir(dir);
    return entries;
}

void listInto(QStringList& out, const QString& folder, const QString& masks, const TScanOptions& options) {
    if (options.cancelled != nullptr && options.cancelled->load(std::memory_order_relaxed)) {
        return;
    }
    const QString base = Add_Last_Char(folder, u'/');
    for (const TDirEntry& entry : readFolder(encodeFileName(base), masks, kMaxMatchesPerFolder)) {
        const QString path = base + entry.name;
        if (entry.match) {
            out << path;
        }
        if (entry.enter) {
            listInto(out, path, masks, options);
        }
    }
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
    const QString maskText = masks.isEmpty() ? Media_Mask_Text() : masks.toUpper();
    QStringList list;
    if (options.busyCursor) {
        options.busyCursor(true);
    }
    try {
        listInto(list, folder, maskText, options);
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
            QStringList list = File_List(path, masks, options);
            for (const QString& entry : std::as_const(list)) {
                if (entry.contains(u".VOB"_s, Qt::CaseSensitive)) {
                    result.b_DVD = true;
                    break;
                }
                if (entry.contains(u".m2ts"_s, Qt::CaseSensitive)) {
                    result.b_BluRay = true;
                    break;
                }
            }
            if (!result.b_DVD && !result.b_BluRay) {
                const int order = options.random ? poShuffled : poSorted;
                const QString fileName = kPlayListBaseName + (options.playListType == pkM3u ? u".m3u"_s : u".pls"_s);
                result.s_Path_File = Save2PlayList(list, path, fileName, order, options.playListType);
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
