#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class TShareWatch;

// The playlist kind the media open writes: 0 PLS ("QARN.pls"), 1 M3U
// ("QARN.m3u"). The main window sets 0 when first shown.
extern int n_PlayList_Type;

// What classifying one path found.
struct T_TmpRec {
    QString s_Path_File;  // the path to open; for a media folder its written playlist, or empty
    bool b_DVD = false;
    bool b_BluRay = false;
    bool b_M3U = false;
    bool b_ISO = false;
    bool b_File = false;
};

// What a scan takes along instead of reading the live settings, so that it
// can run off the main thread.
struct TScanOptions {
    bool random = false;   // the playlist is shuffled, else sorted
    int playListType = 0;  // n_PlayList_Type at the start
    // Called with true before and false after the outermost listing, from
    // the scanning thread; the caller carries it to the main thread.
    std::function<void(bool)> busyCursor;
    // Set when the program closes: the listing stops early, and what it
    // found so far is neither written nor opened.
    const std::atomic<bool>* cancelled = nullptr;
    // Marked each time a look at the share comes back (a folder read, the
    // playlist written), so that the scan's owner sees a share stop answering.
    TShareWatch* watch = nullptr;
    // The folder listing; File_List when empty (a test hands in another).
    std::function<QStringList(const QString& folder, const QString& masks, const TScanOptions& options)> lister;
};

// The upper-cased audio mask followed by the upper-cased video mask.
QString Media_Mask_Text();
// The options the live settings give (main thread).
TScanOptions scanOptionsFromSettings();

// Every entry below `folder` whose extension occurs in `masks` (plain
// substring test on the upper-cased text from the last "."), subfolders'
// entries at their folder's place. At most 1001 matches directly in one
// folder. Hidden folders (name starting with "."), folders that Windows
// marks hidden or system (where the mount shows it, and "$RECYCLE.BIN" and
// "System Volume Information" always) and symbolic links are not entered. Full paths, "/" between names. Empty `masks`: Media_Mask_Text().
QStringList File_List(const QString& folder, const QString& masks, const TScanOptions& options = {});

// Classifies `path`: a DVD or Blu-ray folder, a media folder (its playlist is
// written), a playlist, an ISO image or another file; anything else leaves
// every flag off, as does a scan that was called off (nothing is written).
// Logs "Error: [1171]" on a failure.
T_TmpRec Scan_Media(const QString& path, const QString& masks, const TScanOptions& options);

// The most matches taken from one folder.
inline constexpr int kMaxMatchesPerFolder = 1001;
