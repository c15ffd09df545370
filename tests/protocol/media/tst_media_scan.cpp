// The folder listing and the classification of a path, on real folders.
#include "media_scan.h"
#include "media_tree.h"
#include "protocol_fixtures.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <atomic>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Upper-case extensions, each led by "*" and closed by ";". readInOrder looks for an upper-cased
// ".ext" anywhere in this text, so ".M" or ".MP" also match. The listing rows show File_List
// behaves the same way.
const QString kMasks =
    u"*.MP3;*.FLAC;*.APE;*.WAV;*.WV;*.AAC;*.M4A;*.OGG;*.WMA;*.ISO;*.AVI;*.MKV;*.VOB;*.TS;*.MP4;*.M2TS;"_s;

// The listing as one thread reads it, folder after folder in the order the
// file system gives the entries: the order a shared listing must keep.
void readInOrder(QStringList& out, const QByteArray& folder, const QByteArray& masks) {
    // A folder that cannot be opened adds nothing to the reference listing and ends the walk of
    // that branch quietly.
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    // The entries are kept in the order readdir returns them, with no sorting.
    // largeTreeKeepsTheOrderOfOneListing compares File_List against this order entry for entry.
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name = entry->d_name;
        // Without skipping the self and parent entries, the recursion below would walk the same
        // folder forever.
        if (name == "." || name == "..") {
            continue;
        }
        // Only the text from the last dot on is matched. "Live.mp3" gives ".MP3", which is in the
        // mask text, so a folder with that name is listed as well as entered.
        const qsizetype dot = name.lastIndexOf('.');
        if (dot >= 0 && masks.contains(name.mid(dot).toUpper())) {
            // decodeFileName turns the raw bytes into the same string form File_List returns, so
            // names that are not valid UTF-8 still compare equal.
            out << decodeFileName(folder + '/' + name);
        }
        // DT_DIR excludes symbolic links, which readdir reports with their own type, so a link to
        // a folder is not followed. Names starting with a dot are listed when they match but never
        // entered.
        if (entry->d_type == DT_DIR && !name.startsWith('.')) {
            readInOrder(out, folder + '/' + name, masks);
        }
    }
    ::closedir(dir);
}

// Strips the root and its separator, then sorts, so a test compares content and not readdir order.
// For root "/tmp/x", the entry "/tmp/x/CD1/01.flac" becomes "CD1/01.flac".
QStringList relative(const QStringList& list, const QString& root) {
    QStringList out;
    for (const QString& entry : list) {
        out << entry.mid(root.size() + 1);
    }
    out.sort();
    return out;
}

}  // namespace

// Each test builds a real tree in a QTemporaryDir, which is removed when it goes out of scope, and
// checks File_List or Scan_Media on it.
class TestMediaScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The "files" column gives paths below the root; the addFile calls create the folders in them.
    // The "listed" column must be in sorted order, since relative() sorts what File_List returns.
    void listing_data() {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QStringList>("listed");
        // "clip.m" and "song.mp" are expected because ".M" and ".MP" occur inside the mask text.
        // "note.txt" matches no mask, and "noext" has no dot at all.
        QTest::newRow("masks are substrings") << QByteArrayList{"clip.m", "song.mp", "a.MP3", "note.txt", "noext"}
                                              << QStringList{u"a.MP3"_s, u"clip.m"_s, u"song.mp"_s};
        QTest::newRow("subfolders follow") << QByteArrayList{"CD1/01.flac", "CD2/x/02.ogg", "cover.jpg"}
                                           << QStringList{u"CD1/01.flac"_s, u"CD2/x/02.ogg"_s};
        // A hidden file is listed at the top and inside a plain folder, while the contents of the
        // dot-folder ".trash" are not.
        QTest::newRow("hidden files listed, hidden folders not entered")
            << QByteArrayList{".hidden.mp3", ".trash/a.mp3", "ok/.b.mp3"}
            << QStringList{u".hidden.mp3"_s, u"ok/.b.mp3"_s};
        // Both spellings of the recycle folder are expected to be skipped, as is the folder
        // holding c.mkv; only the file under Music shows up.
        QTest::newRow("the folders Windows keeps for itself are not entered")
            << QByteArrayList{"$RECYCLE.BIN/S-1-5/a.mp3", "$Recycle.Bin/b.mp3", "System Volume Information/c.mkv",
                              "Music/d.mp3"}
            << QStringList{u"Music/d.mp3"_s};
        // The folder name "Live.mp3" ends in a mask extension, so the folder is an entry of its
        // own, followed by the file inside it.
        QTest::newRow("a folder whose name matches is listed too")
            << QByteArrayList{"Live.mp3/track.ogg"} << QStringList{u"Live.mp3"_s, u"Live.mp3/track.ogg"_s};
        // The second name is created from raw UTF-8 bytes and is expected back as the decoded
        // string.
        QTest::newRow("names with blanks, signs and other scripts")
            << QByteArrayList{"It's \"A\" #1 & 100%.mkv", "\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC.avi"}
            << QStringList{u"It's \"A\" #1 & 100%.mkv"_s, u"Фильм.avi"_s};
    }
    void listing() {
        QFETCH(QByteArrayList, files);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        for (const QByteArray& file : files) {
            QVERIFY(media_tree::addFile(dir.path(), file));
        }
        // The masks are passed explicitly, so the result does not depend on the Settings masks.
        QCOMPARE(relative(File_List(dir.path(), kMasks), dir.path()), listed);
    }

    // Where the mount shows the attributes Windows keeps (a CIFS mount, as
    // an extended attribute), folders marked hidden or system are not
    // entered; a plain or archived folder is.
    void foldersWindowsMarksHiddenOrSystemAreNotEntered_data() {
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<bool>("entered");
        // The row names give what each value means; only the 0x10 and 0x30 rows expect the folder
        // to be entered.
        QTest::newRow("directory") << quint32(0x10) << true;
        QTest::newRow("directory, archive") << quint32(0x30) << true;
        QTest::newRow("hidden") << quint32(0x12) << false;
        QTest::newRow("system") << quint32(0x14) << false;
        QTest::newRow("hidden and system") << quint32(0x16) << false;
    }
    void foldersWindowsMarksHiddenOrSystemAreNotEntered() {
        QFETCH(quint32, attributes);
        QFETCH(bool, entered);
        QTemporaryDir dir;
        QVERIFY(media_tree::addFile(dir.path(), "Marked/a.mp3"));
        QVERIFY(media_tree::addFile(dir.path(), "b.mp3"));
        const QByteArray marked = QFile::encodeName(dir.filePath(u"Marked"_s));
        // The value is stored as the raw bytes of the quint32 in host byte order. Where the file
        // system refuses user attributes, the test is skipped rather than failed.
        if (::setxattr(marked.constData(), "user.cifs.dosattrib", &attributes, sizeof attributes, 0) != 0) {
            QSKIP("this file system keeps no user attributes");
        }
        // b.mp3 at the root is expected in every row; only Marked/a.mp3 depends on the attribute.
        const QStringList expected = entered ? QStringList{u"Marked/a.mp3"_s, u"b.mp3"_s} : QStringList{u"b.mp3"_s};
        QCOMPARE(relative(File_List(dir.path(), kMasks), dir.path()), expected);
    }

    void nameThatIsNoUtf8KeepsItsBytes() {
        QTemporaryDir dir;
        // The bytes 0xFF and 0xFE can never form valid UTF-8, so the name cannot survive a plain
        // UTF-8 round trip.
        QVERIFY(media_tree::addFile(dir.path(), "b\xFF\xFE.mp3"));
        const QStringList list = File_List(dir.path(), kMasks);
        QCOMPARE(list.size(), 1);
        // encodeFileName must give back exactly the bytes that were written, including those that
        // are not UTF-8.
        QCOMPARE(encodeFileName(list.first()), QFile::encodeName(dir.path()) + "/b\xFF\xFE.mp3");
        // The name as listed names the file on disk (the toolkit's own
        // decoding could not: it replaces such bytes).
        QCOMPARE(::unlink(encodeFileName(list.first()).constData()), 0);
    }

    // A link to a folder is never entered: a link to its own parent would loop.
    void linkedFoldersAreNotEntered() {
        QTemporaryDir dir;
        QVERIFY(media_tree::addFile(dir.path(), "a/x.mp3"));
        // a/loop points back at the root, so following it would recurse without end.
        QVERIFY(QFile::link(dir.path(), dir.filePath(u"a/loop"_s)));
        // elsewhere points at a, so following it would list a/x.mp3 a second time, as
        // elsewhere/x.mp3.
        QVERIFY(QFile::link(dir.filePath(u"a"_s), dir.filePath(u"elsewhere"_s)));
        QCOMPARE(relative(File_List(dir.path(), kMasks), dir.path()), QStringList{u"a/x.mp3"_s});
    }

    // Enough folders on a few levels for the listing to be shared out; the
    // list keeps the order of one thread's listing, entry for entry.
    void largeTreeKeepsTheOrderOfOneListing() {
        QTemporaryDir dir;
        for (int top = 0; top < 5; ++top) {
            // 5 top folders with 7 subfolders each give 35 leaf folders plus the top ones, enough
            // for the listing to share the work out.
            const QByteArray topName = "Top " + QByteArray::number(top) + '/';
            QVERIFY(media_tree::addFile(dir.path(), topName + "intro.MP3"));
            QVERIFY(media_tree::addFile(dir.path(), topName + "Live.mp3/in.flac"));
            // This folder starts with a dot, so x.mp3 inside it must not appear.
            QVERIFY(media_tree::addFile(dir.path(), topName + ".hidden/x.mp3"));
            for (int sub = 0; sub < 7; ++sub) {
                const QByteArray subName = topName + "Sub " + QByteArray::number(sub) + '/';
                for (int i = 0; i < 6; ++i) {
                    QVERIFY(media_tree::addFile(dir.path(), subName + 'f' + QByteArray::number(i) + ".mp3"));
                    QVERIFY(media_tree::addFile(dir.path(), subName + 'F' + QByteArray::number(i) + ".Ogg"));
                }
                QVERIFY(media_tree::addFile(dir.path(), subName + "cover.jpg"));
                // The name holds a byte that is not valid UTF-8, three folders down, so decoding
                // and order are checked at depth.
                QVERIFY(media_tree::addFile(dir.path(), subName + "CD1/CD2/deep \xC3\xA9\xFF.flac"));
            }
        }
        QVERIFY(media_tree::addFile(dir.path(), "root.wav"));
        QStringList expected;
        // The reference walk runs on the raw bytes of the root and the masks, so its decoded names
        // match File_List's form.
        readInOrder(expected, encodeFileName(dir.path()), kMasks.toUtf8());
        // Per top folder: intro.MP3, the folder Live.mp3 and its in.flac make 3. Each Sub folder
        // adds 6 .mp3, 6 .Ogg and the deep .flac, which is 13, so 7 × 13 = 91. That gives 5 × 94 =
        // 470, plus root.wav = 471. cover.jpg and the .hidden contents do not count.
        QCOMPARE(expected.size(), 5 * (2 + 1 + 7 * 13) + 1);
        // Compared unsorted: File_List must return one thread's depth-first order even when the
        // work is shared.
        QCOMPARE(File_List(dir.path(), kMasks), expected);
    }

    void atMost1001MatchesPerFolder() {
        QTemporaryDir dir;
        for (int i = 0; i < 1500; ++i) {
            // 1500 matching files and 20 that match no mask are created in one folder.
            QVERIFY(media_tree::addFile(dir.path(), "t" + QByteArray::number(i) + ".mp3", {}));
        }
        for (int i = 0; i < 20; ++i) {
            QVERIFY(media_tree::addFile(dir.path(), "n" + QByteArray::number(i) + ".txt", {}));
        }
        // The count is capped at kMaxMatchesPerFolder even though more files match.
        QCOMPARE(File_List(dir.path(), kMasks).size(), kMaxMatchesPerFolder);
    }

    void deepNesting() {
        QTemporaryDir dir;
        QByteArray path;
        // 200 levels of "d/" give a 400-character path below the root before the file name.
        for (int level = 0; level < 200; ++level) {
            path += "d/";
        }
        QVERIFY(media_tree::addFile(dir.path(), path + "deep.flac"));
        const QStringList list = File_List(dir.path(), kMasks);
        QCOMPARE(list.size(), 1);
        QVERIFY(list.first().endsWith(u"/d/deep.flac"_s));
    }

    void unreadableSubfolderIsSkipped() {
        if (::geteuid() == 0) {
            // Root ignores the permission bits, so the locked folder would be readable and the
            // test would prove nothing.
            QSKIP("root reads every folder");
        }
        QTemporaryDir dir;
        QVERIFY(media_tree::addFile(dir.path(), "locked/a.mp3"));
        QVERIFY(media_tree::addFile(dir.path(), "b.mp3"));
        // Only write permission is left, with no read or search, so the folder cannot be listed.
        QVERIFY(QFile::setPermissions(dir.filePath(u"locked"_s), QFile::WriteOwner));
        const QStringList list = File_List(dir.path(), kMasks);
        // Permissions are restored before the comparison, so QTemporaryDir can delete the folder
        // even if QCOMPARE returns early.
        QFile::setPermissions(dir.filePath(u"locked"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(relative(list, dir.path()), QStringList{u"b.mp3"_s});
    }

    void busyCursorAroundTheOutermostListingOnly() {
        QTemporaryDir dir;
        QVERIFY(media_tree::addFile(dir.path(), "a/b/c.mp3"));
        QList<bool> calls;
        TScanOptions options;
        // The callback records every call. Nested folders a/b could call it again on each level,
        // but exactly one true and one false are expected.
        options.busyCursor = [&calls](bool busy) { calls << busy; };
        File_List(dir.path(), kMasks, options);
        QCOMPARE(calls, QList<bool>({true, false}));
    }

    void classification_data() {
        QTest::addColumn<QByteArrayList>("files");
        // "F", "I", "M", "D" and "B" are joined in that order by classification(), so each
        // expected string must follow the same order.
        QTest::addColumn<QString>("path");    // below the root; "" the root itself
        QTest::addColumn<QString>("flags");   // F file, I ISO, M playlist, D DVD, B Blu-ray
        QTest::addColumn<QString>("opened");  // below the root
        QTest::newRow("pls file") << QByteArrayList{"mix.pls"} << u"mix.pls"_s << u"FM"_s << u"mix.pls"_s;
        QTest::newRow("M3U file") << QByteArrayList{"Mix.M3U"} << u"Mix.M3U"_s << u"FM"_s << u"Mix.M3U"_s;
        QTest::newRow("ISO image") << QByteArrayList{"Film.iso"} << u"Film.iso"_s << u"FI"_s << u"Film.iso"_s;
        QTest::newRow("video file") << QByteArrayList{"a.mkv"} << u"a.mkv"_s << u"F"_s << u"a.mkv"_s;
        QTest::newRow("text file") << QByteArrayList{"a.txt"} << u"a.txt"_s << u"F"_s << u"a.txt"_s;
        QTest::newRow("DVD folder") << QByteArrayList{"Film/VIDEO_TS/VTS_01_1.VOB", "Film/VIDEO_TS/VTS_01_0.IFO"}
                                    << u"Film"_s << u"D"_s << u"Film"_s;
        QTest::newRow("Blu-ray folder") << QByteArrayList{"Movie/BDMV/STREAM/00000.m2ts"} << u"Movie"_s << u"B"_s
                                        << u"Movie"_s;
        // A media folder is expected to get a playlist named QARN.pls inside it, and that file is
        // what s_Path_File points to.
        QTest::newRow("media folder") << QByteArrayList{"Album/01.mp3", "Album/cover.jpg"} << u"Album"_s << u"M"_s
                                      << u"Album/QARN.pls"_s;
        // A lower-case .vob outside a VIDEO_TS folder makes a media folder, not a DVD.
        QTest::newRow("lower-case vob: a media folder")
            << QByteArrayList{"Clips/a.vob"} << u"Clips"_s << u"M"_s << u"Clips/QARN.pls"_s;
        QTest::newRow("folder without media")
            << QByteArrayList{"Docs/a.txt", "Docs/b.jpg"} << u"Docs"_s << u""_s << u""_s;
        // Nothing is found, but s_Path_File still holds the given path.
        QTest::newRow("missing path") << QByteArrayList{} << u"nothing/here.mkv"_s << u""_s << u"nothing/here.mkv"_s;
        // The trailing line break names a file that does not exist, so no flags are expected.
        QTest::newRow("path with a line break") << QByteArrayList{"a.mkv"} << u"a.mkv\n"_s << u""_s << u"a.mkv\n"_s;
    }
    void classification() {
        QFETCH(QByteArrayList, files);
        QFETCH(QString, path);
        QFETCH(QString, flags);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        for (const QByteArray& file : files) {
            QVERIFY(media_tree::addFile(dir.path(), file));
        }
        const T_TmpRec found = Scan_Media(dir.filePath(path), kMasks, {});
        QString got;
        got += found.b_File ? u"F"_s : u""_s;
        got += found.b_ISO ? u"I"_s : u""_s;
        got += found.b_M3U ? u"M"_s : u""_s;
        got += found.b_DVD ? u"D"_s : u""_s;
        got += found.b_BluRay ? u"B"_s : u""_s;
        QCOMPARE(got, flags);
        // An empty "opened" means an empty QString, not the root path that dir.filePath would
        // give.
        const QString expected = opened.isEmpty() ? QString() : dir.filePath(opened);
        QCOMPARE(found.s_Path_File, expected);
    }

    void emptyPathAndSpecialFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        // A character device, not a regular file.
        QTest::newRow("device") << u"/dev/zero"_s;
    }
    void emptyPathAndSpecialFiles() {
        QFETCH(QString, path);
        const T_TmpRec found = Scan_Media(path, kMasks, {});
        QVERIFY(!found.b_File && !found.b_M3U && !found.b_DVD && !found.b_BluRay && !found.b_ISO);
    }

    // A fifo is classified by its kind and never opened: opening would block.
    void fifoIsNotOpened() {
        QTemporaryDir dir;
        // The name ends in ".mp3", so it would count as media by extension alone.
        const QString fifo = dir.filePath(u"pipe.mp3"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const T_TmpRec found = Scan_Media(fifo, kMasks, {});
        QVERIFY(!found.b_File && !found.b_M3U);
    }

    // The folder goes away after it was classified as one, before it is
    // listed: nothing is found, nothing written.
    void folderDeletedDuringTheScan() {
        QTemporaryDir dir;
        QVERIFY(media_tree::addFile(dir.path(), "Album/a.mp3"));
        const QString album = dir.filePath(u"Album"_s);
        TScanOptions options;
        // busyCursor is called with true as the listing starts, so the folder is removed after
        // Scan_Media has classified it and before it is listed.
        options.busyCursor = [&album](bool busy) {
            if (busy) {
                QDir(album).removeRecursively();
            }
        };
        LogCapture log;
        const T_TmpRec found = Scan_Media(album, kMasks, options);
        QVERIFY(!found.b_M3U && !found.b_DVD && !found.b_BluRay && !found.b_File);
        QCOMPARE(found.s_Path_File, QString());
        // The empty brackets in the last log line mean no playlist path was written.
        QCOMPARE(log.lines.last(), u"End: []"_s);
    }

    // The program closes while the folder is listed: what was listed so far
    // is no playlist of the folder; nothing is written, the old one stays.
    void cancelledListingWritesNothing() {
        QTemporaryDir dir;
        for (const QByteArray file : {"a.mp3", "b.mp3", "c.mp3"}) {
            QVERIFY(media_tree::addFile(dir.path(), file));
        }
        // An existing playlist whose content must survive the cut-short listing.
        QVERIFY(media_tree::addFile(dir.path(), "QARN.pls", "the full one"));
        std::atomic<bool> cancelled{false};
        TScanOptions options;
        options.cancelled = &cancelled;
        // The lister replaces the listing: it keeps only the first match and raises the cancel
        // flag, as a program closing mid-listing would.
        options.lister = [&cancelled](const QString& folder, const QString& masks, const TScanOptions& own) {
            // own carries the options through, so the real listing is used inside the replacement.
            const QStringList cutShort = File_List(folder, masks, own).first(1);
            cancelled = true;
            return cutShort;
        };
        const T_TmpRec found = Scan_Media(dir.path(), kMasks, options);
        QVERIFY(!found.b_M3U && !found.b_DVD && !found.b_BluRay && !found.b_File);
        QCOMPARE(found.s_Path_File, QString());
        QCOMPARE(media_tree::readAll(dir.filePath(u"QARN.pls"_s)), QByteArray("the full one"));
        // No temporary file may remain after the cancelled write.
        QVERIFY(media_tree::leftOvers(dir.path()).isEmpty());
    }

    void randomSettingShufflesThePlaylist() {
        QTemporaryDir dir;
        for (int i = 0; i < 12; ++i) {
            // The names t10 to t21 all have two digits, so the sorted order is also the numeric
            // order.
            QVERIFY(media_tree::addFile(dir.path(), "t" + QByteArray::number(i + 10) + ".mp3"));
        }
        TScanOptions options;
        options.random = true;
        bool shuffled = false;
        // The check only looks at whether t10 and t11 still lead in order. A shuffle keeps that
        // with chance 1/(12 × 11) = 1/132, so five failed runs in a row have chance 1/132^5.
        for (int run = 0; run < 5 && !shuffled; ++run) {
            const T_TmpRec found = Scan_Media(dir.path(), kMasks, options);
            QVERIFY(found.b_M3U);
            shuffled = !media_tree::readAll(found.s_Path_File).contains("File1=t10.mp3\r\nTitle1=t10\r\nFile2=t11");
        }
        QVERIFY(shuffled);
    }

    void maskTextFromSettings() {
        // Settings is global; these values stay set for the rest of the process.
        Settings.s_Audio_Mask = u"*.mp3;"_s;
        Settings.s_Video_Mask = u"*.mkv;"_s;
        // The audio masks come before the video masks, and both are upper-cased.
        QCOMPARE(Media_Mask_Text(), u"*.MP3;*.MKV;"_s);
        QTemporaryDir dir;
        QVERIFY(media_tree::addFile(dir.path(), "a.mkv"));
        QVERIFY(media_tree::addFile(dir.path(), "b.flac"));
        // An empty mask argument makes File_List use the Settings masks, so b.flac is left out and
        // a.mkv is kept.
        QCOMPARE(relative(File_List(dir.path(), {}), dir.path()), QStringList{u"a.mkv"_s});
    }
};

QTEST_GUILESS_MAIN(TestMediaScan)
#include "tst_media_scan.moc"
