// The playlist file, byte for byte: layouts, relative paths and titles, the
// order, and a failed write that leaves the previous playlist whole.
#include "media_tree.h"
#include "playlist_writer.h"
#include "protocol_fixtures.h"

#include <QCollator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <csignal>

using namespace Qt::StringLiterals;

// Checks Save2PlayList and its helpers on real folders, comparing the files byte for byte and
// reading the log through LogCapture.
class TestPlaylistWriter : public QObject {
    Q_OBJECT

    static QStringList entries(const QString& folder, const QStringList& relative) {
        QStringList list;
        for (const QString& entry : relative) {
            // A plain "/" join; the writer gets absolute entries below the folder, as File_List
            // gives them.
            list << folder + u'/' + entry;
        }
        return list;
    }

    // Names that test the order and the title rules: cases, digits, signs,
    // blanks at the ends, subfolders, extensions elsewhere in the path, with
    // `folderInside` the folder's own path inside an entry; with `ascii`
    // false also accents, other scripts, letters whose cases fold unevenly, a
    // carried byte and a character outside the basic plane.
    static QStringList variedNames(const QString& folder, bool ascii, bool folderInside) {
        QStringList names = {u"a.mp3"_s,        u"A.mp3"_s,         u"Track 1.mp3"_s, u"track 1.mp3"_s,
                             u"Track 10.mp3"_s, u"Track_1.mp3"_s,   u"Track-1.mp3"_s, u"Track1.mp3"_s,
                             u"CD1/x.flac"_s,   u"CD 1/x.flac"_s,   u"cd1/X.flac"_s,  u"CD1x.flac"_s,
                             u" Live .ogg"_s,   u"x.mp3.d/s.mp3"_s, u"v1.0/README"_s};
        if (folderInside) {
            // The folder's own path appears again deeper in the entry, so the relative path must
            // only be cut at the front.
            names << u"b/"_s + folder + u"/c.mp3"_s;
        }
        // The alphabet holds "/" and a tab, so some random names make subfolders and some carry
        // control characters.
        QStringList alphabet;  // one character each, a pair of surrogates for one outside the basic plane
        for (const QChar c : u"abcxyzABCXYZ0129 !#$%&'()+,-.;=@[]^_`{}~\t/"_s) {
            alphabet << QString(c);
        }
        if (!ascii) {
            names << u"Äpfel.mp3"_s << u"apfel.mp3"_s << u"Zebra.mp3"_s << u"Öl.mp3"_s << u"straße.mp3"_s
                  << u"STRASSE.mp3"_s << u"Фильм.avi"_s << u"фильм.avi"_s << u"Σίσυφος.mp3"_s << u"İstanbul.mp3"_s
                  << u"ıi.mp3"_s << u"b"_s + QChar(0xDCFF) + u".mp3"_s << u"😀 smile.mp3"_s;
            for (const QChar c : u"äÄöÖßéÉçЖжФфΣσςİıﬁ"_s) {
                alphabet << QString(c);
            }
            alphabet << QString(QChar(0xDCFE)) << u"😀"_s;
        }
        const QStringList extensions = {u".mp3"_s, u".MP3"_s, u".flac"_s, u".m4a"_s, QString()};
        // Fixed seeds give the same names on every run, so a failure can be repeated.
        QRandomGenerator random(ascii ? 17 : 23);
        // 4500 random names, on top of the fixed ones, make a large list.
        for (int i = 0; i < 4500; ++i) {  // more than two parts of a large list
            QString name;
            // Each random stem is 1 to 14 characters long.
            const int length = 1 + int(random.bounded(14));
            for (int k = 0; k < length; ++k) {
                name += alphabet[random.bounded(int(alphabet.size()))];
            }
            // The last extension is empty, so some names have none, and dotted stems test the
            // title rule.
            names << name + extensions[random.bounded(int(extensions.size()))];
        }
        return entries(folder, names);
    }

private Q_SLOTS:
    void nineLineExample() {
        QTemporaryDir dir;
        LogCapture log;
        QStringList list = entries(dir.path(), {u"b.mp3"_s, u"A.mp3"_s, u"CD1/x.flac"_s});
        // The list is passed by reference; after the call it is empty, as checked below.
        const QString written = Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        QCOMPARE(written, dir.filePath(u"QARN.pls"_s));
        QVERIFY(list.isEmpty());
        // The expected file has a UTF-8 byte order mark and CRLF line ends. Entries are sorted
        // without regard to case (A before b), separators become backslashes, and titles drop the
        // extension.
        QCOMPARE(media_tree::readAll(written), QByteArray("\xEF\xBB\xBF[playlist]\r\n"
                                                          "File1=A.mp3\r\nTitle1=A\r\n"
                                                          "File2=b.mp3\r\nTitle2=b\r\n"
                                                          "File3=CD1\\x.flac\r\nTitle3=CD1\\x\r\n"
                                                          "NumberOfEntries=3\r\nVersion=2\r\n"));
        // The begin line holds the folder, the playlist name and the entry count; the End line
        // holds the written path.
        QCOMPARE(log.lines,
                 QStringList({u"begin: ["_s + dir.path() + u"] [QARN.pls] [3]"_s, u"End: ["_s + written + u']'}));
        QVERIFY(media_tree::leftOvers(dir.path()).isEmpty());
    }

    void m3uLayoutAndTrailingSlash() {
        QTemporaryDir dir;
        QStringList list = entries(dir.path(), {u"Song.flac"_s});
        // A trailing slash on the folder must not double the separator in the written path or in
        // the entries.
        const QString written = Save2PlayList(list, dir.path() + u'/', u"QARN.m3u"_s, poSorted, pkM3u);
        QCOMPARE(written, dir.filePath(u"QARN.m3u"_s));
        // In the m3u layout, each entry is an EXTINF line with duration 0 and the title, followed
        // by the relative path.
        QCOMPARE(media_tree::readAll(written), QByteArray("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:0,Song\r\nSong.flac\r\n"));
    }

    void oneEntryHasFiveLines() {
        QTemporaryDir dir;
        QStringList list = entries(dir.path(), {u"a.mp3"_s});
        const QString written = Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        QCOMPARE(media_tree::readAll(written),
                 QByteArray("\xEF\xBB\xBF[playlist]\r\nFile1=a.mp3\r\nTitle1=a\r\nNumberOfEntries=1\r\nVersion=2\r\n"));
    }

    void emptyListWritesNothing() {
        QTemporaryDir dir;
        LogCapture log;
        QStringList list;
        // With no entries nothing is written, the result is empty, and the End line is empty as
        // well.
        QCOMPARE(Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls), QString());
        QVERIFY(!QFile::exists(dir.filePath(u"QARN.pls"_s)));
        QCOMPARE(log.lines, QStringList({u"begin: ["_s + dir.path() + u"] [QARN.pls] [0]"_s, u"End: []"_s}));
    }

    void titles_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << u"01 Intro.flac"_s << u"01 Intro"_s;
        QTest::newRow("subfolder stays") << u"CD1\\01 Intro.flac"_s << u"CD1\\01 Intro"_s;
        // Every occurrence of the file's own extension text is removed, including the one inside
        // the folder name.
        QTest::newRow("every occurrence goes") << u"x.mp3.d\\song.mp3"_s << u"x.d\\song"_s;
        // Only the exact-case extension is removed: ".MP3" goes, while ".mp3" in the folder stays.
        QTest::newRow("only the exact case goes") << u"CD.mp3\\Track.MP3"_s << u"CD.mp3\\Track"_s;
        // Blanks at both ends are trimmed after the extension is removed.
        QTest::newRow("blanks trimmed") << u" Live .ogg"_s << u"Live"_s;
        // The file has no extension, so the dot inside the folder name removes nothing.
        QTest::newRow("dot only in a folder") << u"v1.0\\README"_s << u"v1.0\\README"_s;
    }
    void titles() {
        QFETCH(QString, relative);
        QFETCH(QString, title);
        QCOMPARE(playListTitle(relative), title);
    }

    void relativePaths_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("relative");
        QTest::newRow("direct") << u"/m/a.mp3"_s << u"/m"_s << u"a.mp3"_s;
        QTest::newRow("trailing slash") << u"/m/a.mp3"_s << u"/m/"_s << u"a.mp3"_s;
        // Every slash after the folder turns into a backslash.
        QTest::newRow("subfolders with backslashes") << u"/m/CD1/d/a.mp3"_s << u"/m"_s << u"CD1\\d\\a.mp3"_s;
        // The folder prefix is matched case-sensitively; "/M" does not start with "/m", so the
        // whole path is kept with backslashes.
        QTest::newRow("folder case differs: kept") << u"/M/a.mp3"_s << u"/m"_s << u"\\M\\a.mp3"_s;
    }
    void relativePaths() {
        QFETCH(QString, entry);
        QFETCH(QString, folder);
        QFETCH(QString, relative);
        QCOMPARE(playListRelativePath(entry, folder), relative);
    }

    // Linux lets a file name hold "\" and line breaks; such an entry must not
    // point the player outside the folder or into a folder that is not
    // there, nor add lines of its own.
    void namesThatWouldLeaveTheFolderAreLeftOut_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("goes up") << u"..\\..\\etc.mp3"_s;
        QTest::newRow("goes up in a subfolder") << u"CD1/..\\..\\x.mp3"_s;
        QTest::newRow("starts at the root") << u"\\x.mp3"_s;
        QTest::newRow("line feed") << u"a.mp3\nFile9=..\\x.mp3"_s;
        QTest::newRow("carriage return") << u"a\r.mp3"_s;
        QTest::newRow("backslash in a name") << u"bad\\name.mp3"_s;
        QTest::newRow("backslash in a subfolder's name") << u"CD\\1/x.mp3"_s;
    }
    void namesThatWouldLeaveTheFolderAreLeftOut() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QStringList list = entries(dir.path(), {u"b.mp3"_s, name, u"c/d.mp3"_s});
        const QString written = Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        // The bad entry is dropped and numbering has no gap: c/d.mp3 becomes entry 2, and
        // NumberOfEntries is 2.
        QCOMPARE(media_tree::readAll(written), QByteArray("\xEF\xBB\xBF[playlist]\r\n"
                                                          "File1=b.mp3\r\nTitle1=b\r\n"
                                                          "File2=c\\d.mp3\r\nTitle2=c\\d\r\n"
                                                          "NumberOfEntries=2\r\nVersion=2\r\n"));
        // playListKeepsEntry is the rule the writer applies, and it must reject the same name.
        QVERIFY(!playListKeepsEntry(dir.path() + u'/' + name, dir.path()));

        QStringList only = entries(dir.path(), {name});
        // When every entry is dropped, nothing is written and the result is empty.
        QVERIFY(Save2PlayList(only, dir.path(), u"QARN.m3u"_s, poSorted, pkM3u).isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(u"QARN.m3u"_s)));
    }

    void sortIgnoresCaseShuffleKeepsEveryEntry() {
        QTemporaryDir dir;
        const QStringList names = {u"c.mp3"_s, u"B.mp3"_s, u"a.mp3"_s, u"D.mp3"_s, u"e.mp3"_s, u"F.mp3"_s};
        QStringList sorted = entries(dir.path(), names);
        Save2PlayList(sorted, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        // Case is ignored in the order: a, B, c.
        QVERIFY(media_tree::readAll(dir.filePath(u"QARN.pls"_s))
                    .contains("File1=a.mp3\r\nTitle1=a\r\nFile2=B.mp3\r\nTitle2=B\r\nFile3=c.mp3"));

        // A shuffle is a permutation; over a few runs it leaves the sorted order.
        QSet<QByteArray> orders;
        // Each name is a single letter, so the order reads off directly. Eight shuffles of 6
        // entries all giving the same order have chance 1/720^7.
        for (int run = 0; run < 8; ++run) {
            QStringList list = entries(dir.path(), names);
            Save2PlayList(list, dir.path(), u"QARN.pls"_s, poShuffled, pkPls);
            QByteArray order;
            const QByteArray text = media_tree::readAll(dir.filePath(u"QARN.pls"_s));
            for (const QByteArray& line : text.split('\n')) {
                if (line.startsWith("File")) {
                    // The character after "=" is the entry's one-letter name.
                    order += line.mid(line.indexOf('=') + 1, 1);
                }
            }
            QByteArray letters = order.toLower();
            std::sort(letters.begin(), letters.end());
            // Lower-cased and sorted, the letters must be "abcdef": each entry is present exactly
            // once.
            QCOMPARE(letters, QByteArray("abcdef"));
            orders.insert(order);
        }
        QVERIFY(orders.size() > 1);
    }

    // A large list, file byte for byte, against the collator sorting the
    // full paths as given (keys of the lower-cased text, equal keys in list
    // order) and the general relative-path and title rules entry by entry.
    void orderAndBytesMatchThePlainCollator_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<bool>("folderInside");
        QTest::newRow("C, ASCII names") << u"C"_s << true << false;
        QTest::newRow("C, ASCII names, one holding the folder") << u"C"_s << true << true;
        QTest::newRow("C, other scripts too") << u"C"_s << false << true;
        QTest::newRow("German, ASCII names") << u"de_DE"_s << true << true;
        QTest::newRow("Swedish, other scripts too") << u"sv_SE"_s << false << true;
    }
    void orderAndBytesMatchThePlainCollator() {
        QFETCH(QString, locale);
        QFETCH(bool, ascii);
        QFETCH(bool, folderInside);
        // The default locale is saved and restored by the scope guard, even when a QCOMPARE
        // returns early.
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&saved]() { QLocale::setDefault(saved); });
        QTemporaryDir dir;
        const QStringList names = variedNames(dir.path(), ascii, folderInside);

        QCollator collator;
        // The collator uses the default locale set above, so each row checks a different locale.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        for (const QString& name : names) {
            keys.push_back(collator.sortKey(name.toLower()));
        }
        std::vector<qsizetype> order(size_t(names.size()));
        std::iota(order.begin(), order.end(), 0);
        // Indexes are stable-sorted, so entries with equal keys keep their list order, which the
        // writer must match.
        std::stable_sort(order.begin(), order.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        QByteArray expected = "\xEF\xBB\xBF[playlist]\r\n";
        qsizetype kept = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            // Entries the writer drops are skipped here, so the numbering continues without gaps.
            if (!playListKeepsEntry(names[order[k]], dir.path())) {
                continue;
            }
            const QString relative = playListRelativePath(names[order[k]], dir.path());
            // kept counts only written entries; it gives each entry its number and the final
            // NumberOfEntries.
            const QByteArray number = QByteArray::number(++kept);
            // encodeFileName turns the strings back into bytes, so names that are not UTF-8 are
            // expected exactly as stored.
            expected += "File" + number + '=' + encodeFileName(relative) + "\r\nTitle" + number + '=' +
                        encodeFileName(playListTitle(relative)) + "\r\n";
        }
        expected += "NumberOfEntries=" + QByteArray::number(kept) + "\r\nVersion=2\r\n";

        QStringList list = names;
        const QString written = Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        QCOMPARE(written, dir.filePath(u"QARN.pls"_s));
        const QByteArray actual = media_tree::readAll(written);
        // Comparing line by line first reports the first differing line instead of two
        // multi-megabyte arrays.
        if (actual != expected) {  // name the first line that differs
            const QByteArrayList got = actual.split('\n');
            const QByteArrayList want = expected.split('\n');
            for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i) {
                QCOMPARE(got[i], want[i]);
            }
        }
        // The whole comparison also catches a difference in the number of lines.
        QCOMPARE(actual, expected);
    }

    void namesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("punctuation, UTF-8 and a stray byte")
            << QByteArray("It's \"A\" #1 & 100% \xD0\xA4\xC3\xBC \xFF.mp3");
        // A character beyond the first 65536 whose second half looks like a
        // carried byte (U+1F480), next to a real one.
        QTest::newRow("four-byte characters") << QByteArray("\xF0\x9F\x92\x80\xF3\x9C\xA3\x9B\xFF.mp3");
    }
    void namesKeepTheirBytes() {
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        // The name must survive decode and encode before the file's bytes can be checked.
        QCOMPARE(encodeFileName(decodeFileName(name)), name);
        QStringList list{dir.path() + u'/' + decodeFileName(name)};
        const QString written = Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        // chopped(4) drops ".mp3", giving the expected title bytes.
        const QByteArray stem = name.chopped(4);
        QCOMPARE(media_tree::readAll(written), "\xEF\xBB\xBF[playlist]\r\nFile1=" + name + "\r\nTitle1=" + stem +
                                                   "\r\nNumberOfEntries=1\r\nVersion=2\r\n");
    }

    // What stands in the playlist's place before: a playlist is replaced,
    // a link is replaced by the playlist (what it points to stays as it is),
    // a folder stays with what it holds and the write fails; nothing is left
    // behind.
    void whatStandsInThePlaylistsPlace_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a playlist") << u"file"_s;
        QTest::newRow("a link to a file") << u"link"_s;
        QTest::newRow("a folder") << u"folder"_s;
    }
    void whatStandsInThePlaylistsPlace() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"QARN.pls"_s);
        const QString other = dir.filePath(u"other.txt"_s);
        QVERIFY(media_tree::addFile(dir.path(), "other.txt", "untouched"));
        if (kind == u"file"_s) {
            QVERIFY(media_tree::addFile(dir.path(), "QARN.pls", "the old one"));
        } else if (kind == u"link"_s) {
            // A link at the playlist's place, pointing to other.txt.
            QVERIFY(QFile::link(other, target));
        } else {
            QVERIFY(media_tree::addFile(dir.path(), "QARN.pls/inside.txt", "kept"));
        }
        LogCapture log;
        QStringList list = entries(dir.path(), {u"a.mp3"_s});
        const QString written = Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        if (kind == u"folder"_s) {
            QCOMPARE(written, QString());
            // Exactly one error line with code 909 is expected when a folder blocks the playlist's
            // name.
            QCOMPARE(log.startingWith(u"Error: [909] ["_s).size(), 1);
            QCOMPARE(media_tree::readAll(target + u"/inside.txt"_s), QByteArray("kept"));
        } else {
            QCOMPARE(written, target);
            // The playlist replaces the link itself; other.txt keeping its text (checked below)
            // shows nothing was written through the link.
            QVERIFY(!QFileInfo(target).isSymLink());
            QVERIFY(media_tree::readAll(target).contains("File1=a.mp3\r\n"));
        }
        QCOMPARE(media_tree::readAll(other), QByteArray("untouched"));
        QVERIFY(media_tree::leftOvers(dir.path()).isEmpty());
    }

    // A write that fails half-way leaves the previous playlist whole and no
    // temporary file behind.
    void failedWriteKeepsThePreviousPlaylist() {
        QTemporaryDir dir;
        QStringList first = entries(dir.path(), {u"a.mp3"_s});
        const QString written = Save2PlayList(first, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        const QByteArray before = media_tree::readAll(written);

        QStringList many;
        for (int i = 0; i < 200; ++i) {
            many << dir.path() + u"/track "_s + QString::number(i) + u".mp3"_s;
        }
        LogCapture log;
        {
            // Files may grow to 64 bytes: the new playlist fails in its middle.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit saved{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            // 64 bytes is far below what 200 entries need, so the write fails part-way through.
            small.rlim_cur = 64;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            const QString result = Save2PlayList(many, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
            // The limit and the signal are restored before any QCOMPARE, so a failure cannot leave
            // them in place for later tests.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
            QCOMPARE(result, QString());
        }
        // On failure the list keeps all 200 entries; a successful call empties it.
        QCOMPARE(many.size(), 200);
        QCOMPARE(media_tree::readAll(written), before);
        QVERIFY(media_tree::leftOvers(dir.path()).isEmpty());
        const QStringList errors = log.startingWith(u"Error: [909] ["_s);
        QCOMPARE(errors.size(), 1);
        // The error line ends with the folder in brackets.
        QVERIFY(errors.first().endsWith(u"] ["_s + dir.path() + u']'));
        QCOMPARE(log.lines.last(), u"End: []"_s);
    }

    // A call-off (the program closes) before the new playlist has taken its
    // name: nothing is replaced, nothing left behind, no failure line.
    void cancelledWriteKeepsThePreviousPlaylist() {
        QTemporaryDir dir;
        QStringList first = entries(dir.path(), {u"a.mp3"_s});
        const QString written = Save2PlayList(first, dir.path(), u"QARN.pls"_s, poSorted, pkPls);
        const QByteArray before = media_tree::readAll(written);
        QStringList next = entries(dir.path(), {u"b.mp3"_s, u"c.mp3"_s});
        // Cancelled before the call starts.
        const std::atomic<bool> cancelled{true};
        LogCapture log;
        QCOMPARE(Save2PlayList(next, dir.path(), u"QARN.pls"_s, poSorted, pkPls, &cancelled), QString());
        QCOMPARE(media_tree::readAll(written), before);
        QVERIFY(media_tree::leftOvers(dir.path()).isEmpty());
        // A cancellation is not reported as a write failure.
        QVERIFY(log.startingWith(u"Error: [909]"_s).isEmpty());
    }

    // A temporary file of ours that no writer holds locked (its writer was
    // killed) goes with the next write in that folder; one that a writer
    // holds, and files that only look alike, stay.
    void staleTemporaryGoesWithTheNextWrite_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("removed");
        // Only a hidden name built from the same playlist name, an 8-character hex part and ".tmp"
        // counts as one of the writer's temporaries.
        QTest::newRow("left by a killed writer") << QByteArray(".QARN.pls.1f2e3d4c.tmp") << false << true;
        QTest::newRow("held by a writer") << QByteArray(".QARN.pls.1f2e3d4c.tmp") << true << false;
        QTest::newRow("of another playlist") << QByteArray(".QARN.m3u.1f2e3d4c.tmp") << false << false;
        QTest::newRow("not a temporary name") << QByteArray(".QARN.pls.notes.tmp") << false << false;
        QTest::newRow("not hidden") << QByteArray("QARN.pls.1f2e3d4c.tmp") << false << false;
    }
    void staleTemporaryGoesWithTheNextWrite() {
        QFETCH(QByteArray, name);
        QFETCH(bool, held);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QVERIFY(media_tree::addFile(dir.path(), name, QByteArray(4096, 'x')));
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const auto closeIt = qScopeGuard([fd]() { ::close(fd); });
        if (held) {
            // flock locks belong to the open file, so the writer's own lock attempt conflicts even
            // in this process. LOCK_NB keeps the test from waiting.
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        }
        QStringList list = entries(dir.path(), {u"a.mp3"_s});
        QCOMPARE(Save2PlayList(list, dir.path(), u"QARN.pls"_s, poSorted, pkPls), dir.filePath(u"QARN.pls"_s));
        QCOMPARE(QFile::exists(QFile::decodeName(path)), !removed);
        // leftOvers is expected to count the kept ".QARN" look-alikes but not the name without the
        // leading dot.
        QCOMPARE(media_tree::leftOvers(dir.path()).size(), removed ? 0 : int(name.startsWith(".QARN")));
    }

    void folderGoneGivesThe909Line() {
        QTemporaryDir dir;
        const QString gone = dir.filePath(u"gone"_s);
        QStringList list{gone + u"/a.mp3"_s};
        LogCapture log;
        // The folder does not exist, so the playlist cannot be created.
        QCOMPARE(Save2PlayList(list, gone, u"QARN.pls"_s, poSorted, pkPls), QString());
        QCOMPARE(log.startingWith(u"Error: [909] ["_s).size(), 1);
        QVERIFY(log.startingWith(u"Error: [909] ["_s).first().endsWith(u"] ["_s + gone + u']'));
    }
};

QTEST_GUILESS_MAIN(TestPlaylistWriter)
#include "tst_playlist_writer.moc"
