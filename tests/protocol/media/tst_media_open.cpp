// The open command that a path gives, checked against the request line each
// family's emulator receives; the share mapping, the verb, the threaded road
// and the open time-out.
#include "main_settings.h"
#include "media_open.h"
#include "media_tree.h"
#include "dead_share.h"
#include "media_limits.h"
#include "open_outcome.h"
#include "stuck_listing.h"
#include "player_emulator.h"
#include "protocol_fixtures.h"
#include "settings.h"
#include "share_path.h"
#include "shell_menu.h"
#include "transport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using emulator::Family;
using emulator::PlayerEmulator;

namespace {

const int kWait = 10000;

// The share mapping on a mount table given by the test.
class FakeSharePaths final : public platform::SharePaths {
public:
    explicit FakeSharePaths(QByteArray table) : m_table(std::move(table)) {}
    QString networkPath(const QString& path) const override { return platform::mapToNetworkPath(path, m_table); }
    QString localPath(const QString& networkPath) const override {
        return platform::mapToLocalPath(networkPath, m_table, {}, {});
    }

private:
    QByteArray m_table;
};

// The folder of the k-th open: f00 to f99.
QString numbered(int k) { return (k < 10 ? u"f0"_s : u"f"_s) + QString::number(k); }

class ScopedMediaLimits {
public:
    explicit ScopedMediaLimits(const TMediaLimits& limits) : m_saved(mediaLimits()) { setMediaLimits(limits); }
    ~ScopedMediaLimits() { setMediaLimits(m_saved); }
    ScopedMediaLimits(const ScopedMediaLimits&) = delete;
    ScopedMediaLimits& operator=(const ScopedMediaLimits&) = delete;

private:
    TMediaLimits m_saved;
};

}  // namespace

class TestMediaOpen : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerEmulator> m_players[3];
    std::unique_ptr<QTemporaryDir> m_share;  // mounted as //127.0.0.1/media
    std::unique_ptr<platform::SharePaths> m_savedShares;
    std::shared_ptr<FakeNetworkHost::State> m_hosts;

    QString entry(int family) const {
        static const QString names[] = {u"Dune HD Pro"_s, u"Zidoo Z9X"_s, u"Zappiti Mini"_s};
        return names[family] + u" ["_s + m_players[family]->hostAndPort() + u']';
    }

    void addFiles(const QByteArrayList& files) {
        for (const QByteArray& file : files) {
            QVERIFY(media_tree::addFile(m_share->path(), file));
        }
    }

    // The test's share, dead or alive as the test says; it stays installed
    // until cleanup, after every scan thread has let go of it.
    DeadShare* installDeadShare() {
        auto dead = std::make_unique<DeadShare>("//127.0.0.1/media " + QFile::encodeName(m_share->path()) +
                                                " cifs rw,relatime 0 0\n");
        DeadShare* raw = dead.get();
        m_dead = raw;
        platform::setSharePaths(std::move(dead));
        return raw;
    }
    DeadShare* m_dead = nullptr;

    // Opens `path` on the player of `family` the window-less way (on this
    // thread) and returns the request lines that player received.
    QList<QByteArray> openNow(int family, const QString& path, const QString& verb = u"PLAY"_s) {
        Settings.s_ActivePlayer = entry(family);
        Settings.s_Param1 = path;
        Settings.s_Param2 = verb;
        Settings.n_Thread = 0;
        TMediaOpen open;
        open.Media_Play();
        return m_players[family]->requestLines();
    }

private Q_SLOTS:
    void initTestCase() {
        const Family families[] = {Family::Dune, Family::Zidoo, Family::Zappiti};
        for (int i = 0; i < 3; ++i) {
            m_players[i] = std::make_unique<PlayerEmulator>(families[i]);
            QVERIFY(m_players[i]->listen());
        }
        m_hosts = FakeNetworkHost::install();
        m_hosts->names.insert(u"127.0.0.1"_s, u"127.0.0.1"_s);
        Settings.s_Audio_Mask = u"*.MP3;*.FLAC;*.APE;*.WAV;*.WV;*.AAC;*.M4A;*.OGG;*.WMA;*.ISO;"_s;
        Settings.s_Video_Mask = u"*.AVI;*.MKV;*.VOB;*.TS;*.MP4;*.M2TS;"_s;
        Settings.s_Show_Random = u"Off"_s;
    }
    void init() {
        m_share = std::make_unique<QTemporaryDir>();
        const QByteArray table = "proc /proc proc rw 0 0\n//127.0.0.1/media " + QFile::encodeName(m_share->path()) +
                                 " cifs rw,relatime 0 0\n";
        m_savedShares = platform::setSharePaths(std::make_unique<FakeSharePaths>(table));
        for (auto& player : m_players) {
            player->clearRequests();
        }
        Main_Settings.s_Player_State.clear();
    }
    void cleanup() {
        if (m_dead != nullptr) {
            m_dead->letGo();
            QTRY_COMPARE_WITH_TIMEOUT(liveShareScans(), 0, kWait);
            m_dead = nullptr;
        }
        platform::setSharePaths(std::move(m_savedShares));
        m_share.reset();
    }

    // Every row of the open table, for each family, byte for byte.
    void openCommand_data() {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("target");  // empty: nothing sent
        const QByteArray dune = "/cgi-bin/do?cmd=";
        const QByteArray zidoo = "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/127.0.0.1%23MEDIA/";
        const QByteArray smb = "&media_url=smb://127.0.0.1/media/";
        struct Row {
            const char* name;
            QByteArrayList files;
            QString path;
            QByteArray duneTarget;   // Dune HD and Zappiti
            QByteArray zidooTarget;  // Zidoo
        };
        const Row rows[] = {
            {"pls file",
             {"mix.pls"},
             u"mix.pls"_s,
             dune + "start_playlist_playback" + smb + "mix.pls",
             zidoo + "MIX.PLS"},
            {"M3U file",
             {"Mix.M3U"},
             u"Mix.M3U"_s,
             dune + "start_playlist_playback" + smb + "Mix.M3U",
             zidoo + "MIX.M3U"},
            {"ISO image", {"Film.ISO"}, u"Film.ISO"_s, dune + "launch_media_url" + smb + "Film.ISO", {}},
            {"video file",
             {"Films/a.mkv"},
             u"Films/a.mkv"_s,
             dune + "start_file_playback" + smb + "Films/a.mkv",
             zidoo + "FILMS/A.MKV"},
            {"text file", {"a.txt"}, u"a.txt"_s, dune + "start_file_playback" + smb + "a.txt", zidoo + "A.TXT"},
            {"DVD folder", {"Film/VIDEO_TS/VTS_01_1.VOB"}, u"Film"_s, dune + "launch_media_url" + smb + "Film", {}},
            {"Blu-ray folder",
             {"Movie/BDMV/STREAM/00000.m2ts"},
             u"Movie"_s,
             dune + "start_bluray_playback" + smb + "Movie",
             {}},
            {"media folder",
             {"Album/01.mp3", "Album/CD2/02.flac"},
             u"Album"_s,
             dune + "start_playlist_playback" + smb + "Album/QARN.pls",
             zidoo + "ALBUM/QARN.PLS"},
            {"folder without media", {"Docs/a.txt"}, u"Docs"_s, {}, {}},
            {"nothing at the path", {}, u"gone.mkv"_s, {}, {}},
        };
        for (const Row& row : rows) {
            for (int family = 0; family < 3; ++family) {
                const QByteArray target = family == 1 ? row.zidooTarget : row.duneTarget;
                QTest::addRow("%s, family %d", row.name, family) << row.files << row.path << family << target;
            }
        }
    }
    void openCommand() {
        QFETCH(QByteArrayList, files);
        QFETCH(QString, path);
        QFETCH(int, family);
        QFETCH(QByteArray, target);
        addFiles(files);
        const QList<QByteArray> lines = openNow(family, m_share->filePath(path));
        QCOMPARE(lines, target.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{"GET " + target + " HTTP/1.1"});
    }

    void playlistOfTheOpenedFolder() {
        addFiles({"Album/b.mp3", "Album/A.mp3", "Album/CD1/x.flac", "Album/cover.jpg"});
        openNow(0, m_share->filePath(u"Album"_s));
        QCOMPARE(media_tree::readAll(m_share->filePath(u"Album/QARN.pls"_s)),
                 QByteArray("\xEF\xBB\xBF[playlist]\r\nFile1=A.mp3\r\nTitle1=A\r\nFile2=b.mp3\r\nTitle2=b\r\n"
                            "File3=CD1\\x.flac\r\nTitle3=CD1\\x\r\nNumberOfEntries=3\r\nVersion=2\r\n"));
        QCOMPARE(Settings.n_Sort_PLS, 1);
    }

    // Blanks, quotes, "#", "%", "&", other scripts and bytes that are no
    // UTF-8 reach the request line as the name's own bytes, encoded.
    void namesReachTheRequestLineIntact() {
        const QByteArray name = "It's \"A\" #1 & 100% \xD0\xA4 \xFF.mkv";
        addFiles({name});
        const QList<QByteArray> lines = openNow(0, m_share->path() + u'/' + decodeFileName(name));
        QCOMPARE(lines, QList<QByteArray>{"GET /cgi-bin/do?cmd=start_file_playback&media_url=smb://127.0.0.1/media/"
                                          "It%27s%20%22A%22%20%231%20%26%20100%25%20%D0%A4%20%FF.mkv HTTP/1.1"});
        ::unlink(QByteArray(QFile::encodeName(m_share->path()) + '/' + name).constData());
    }

    // The file manager's entry runs its command with the clicked path; that
    // command line (here Dolphin's) opens a file on a CIFS mount on the player.
    void fileManagerEntryOpensAFileOnAMount() {
        QTemporaryDir data;
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        QVERIFY(QDir().mkpath(data.filePath(u"dolphin"_s)));
        platform::ShellMenu& menu = platform::shellMenu();
        QVERIFY(menu.hasRoot() && menu.createVerb(u"QARN"_s) && menu.createCommand(u"QARN"_s));
        QVERIFY(menu.setCommand(u"QARN"_s, u"/opt/qarn/qarn"_s) && menu.publish(u"QARN"_s));
        QFile serviceMenu(data.filePath(u"kio/servicemenus/qarn.desktop"_s));
        QVERIFY(serviceMenu.open(QIODevice::ReadOnly));
        const QString exec = QString::fromUtf8(serviceMenu.readAll()).section(u"\nExec="_s, 1).section(u'\n', 0, 0);
        qputenv("XDG_DATA_HOME", savedData);

        addFiles({"Films/Big Film.mkv"});
        const QString clicked = m_share->filePath(u"Films/Big Film.mkv"_s);
        QStringList args = QProcess::splitCommand(exec);
        QCOMPARE(args.count(u"%f"_s), 1);
        args.replace(args.indexOf(u"%f"_s), clicked);
        QCOMPARE(args, (QStringList{u"/opt/qarn/qarn"_s, clicked, u"PLAY"_s}));
        QCOMPARE(openNow(0, args[1], args[2]),
                 QList<QByteArray>{"GET /cgi-bin/do?cmd=start_file_playback&media_url=smb://127.0.0.1/media/Films/"
                                   "Big%20Film.mkv HTTP/1.1"});
    }

    // A network path is classified on its mount and sent in the mount's
    // spelling; written with "/" (as the command format's URL encoding turns
    // "\\" into "/") it is the same path.
    void networkPathOpensThroughItsMount_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("backslashes") << u"\\\\127.0.0.1\\MEDIA\\Album"_s;
        QTest::newRow("slashes") << u"//127.0.0.1/media/Album"_s;
        QTest::newRow("steps that stay inside the share") << u"//127.0.0.1/media/CD/../Album/."_s;
    }
    void networkPathOpensThroughItsMount() {
        QFETCH(QString, path);
        addFiles({"Album/a.mp3", "CD/b.mp3"});
        QCOMPARE(openNow(0, path),
                 QList<QByteArray>{"GET /cgi-bin/do?cmd=start_playlist_playback&media_url=smb://127.0.0.1/media/Album/"
                                   "QARN.pls HTTP/1.1"});
        QVERIFY(QFile::exists(m_share->filePath(u"Album/QARN.pls"_s)));
    }

    // Where a path lies is judged before anything is listed or written, on
    // both roads: a folder on no share, a network path that climbs out of
    // its share, a local path or a link that leads out of the mount.
    void refusedBeforeAnyListing_data() {
        QTest::addColumn<QString>("path");  // "<share>" and "<root>" (the folder holding it) are put in
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("threaded");
        const struct {
            const char* name;
            QString path;
            TOpenOutcome outcome;
        } rows[] = {
            {"folder on no share", u"<root>/victim"_s, TOpenOutcome::NoShare},
            {"network path climbing out", u"\\\\127.0.0.1\\media\\..\\..\\victim"_s, TOpenOutcome::LeavesShare},
            {"network path with slashes climbing out", u"//127.0.0.1/media/Album/../../victim"_s,
             TOpenOutcome::LeavesShare},
            {"local path climbing out of the mount", u"<share>/../victim"_s, TOpenOutcome::NoShare},
            {"link out of the share", u"<share>/link"_s, TOpenOutcome::NoShare},
            {"relative path", u"victim"_s, TOpenOutcome::NoShare},
            {"share not mounted here", u"//nas/other/victim"_s, TOpenOutcome::NotMounted},
        };
        for (const auto& row : rows) {
            for (const bool threaded : {false, true}) {
                QTest::addRow("%s, %s", row.name, threaded ? "on a worker" : "window-less")
                    << row.path << int(row.outcome) << threaded;
            }
        }
    }
    void refusedBeforeAnyListing() {
        QFETCH(QString, path);
        QFETCH(int, outcome);
        QFETCH(bool, threaded);
        QTemporaryDir root;
        const QString share = root.filePath(u"share"_s);
        const QString victim = root.filePath(u"victim"_s);
        QVERIFY(media_tree::addFile(share, "Album/a.mp3"));
        QVERIFY(media_tree::addFile(victim, "a.mp3"));
        QVERIFY(QFile::link(victim, share + u"/link"_s));
        std::unique_ptr<platform::SharePaths> savedShares = platform::setSharePaths(
            std::make_unique<FakeSharePaths>("//127.0.0.1/media " + QFile::encodeName(share) + " cifs rw 0 0\n"));
        const auto restore = qScopeGuard([&savedShares]() { platform::setSharePaths(std::move(savedShares)); });
        path.replace(u"<share>"_s, share).replace(u"<root>"_s, root.path());

        Settings.s_ActivePlayer = entry(0);
        Settings.s_Param1 = path;
        Settings.s_Param2 = u"PLAY"_s;
        Settings.n_Thread = threaded ? 1 : 0;
        int listings = 0;
        TMediaOpen open;
        open.setLister([&listings](const QString& folder, const QString& masks, const TScanOptions& options) {
            ++listings;
            return File_List(folder, masks, options);
        });
        QSignalSpy finished(&open, &TMediaOpen::scanFinished);
        LogCapture log;
        open.Media_Play();
        if (threaded) {
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        } else {
            QCOMPARE(int(open.lastResult().outcome), outcome);
        }
        QCOMPARE(listings, 0);
        QVERIFY(!QFile::exists(victim + u"/QARN.pls"_s));
        QVERIFY(media_tree::leftOvers(victim).isEmpty());
        QCOMPARE(m_players[0]->requestLines(), QList<QByteArray>());
        QCOMPARE(log.startingWith(u"Media open: ["_s),
                 QStringList{u"Media open: "_s + openOutcomeText({TOpenOutcome(outcome), path})});
    }

    // The window closes while a folder is listed on a share that stopped
    // answering: the open does not wait for the listing, and what the
    // listing finds at last is neither written nor sent.
    void closingDoesNotWaitForAStuckListing() {
        addFiles({"Album/a.mp3"});
        Settings.s_ActivePlayer = entry(0);
        Settings.s_Param1 = m_share->filePath(u"Album"_s);
        Settings.s_Param2 = u"PLAY"_s;
        Settings.n_Thread = 1;
        StuckListing stuck;
        auto open = std::make_unique<TMediaOpen>();
        open->setLister(stuck.lister());
        QSignalSpy finished(open.get(), &TMediaOpen::scanFinished);
        open->Media_Play();
        QVERIFY(stuck.waitEntered(kWait));
        open.reset();
        QVERIFY(!stuck.returned());
        stuck.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(stuck.workerEnded(), kWait);
        QVERIFY(stuck.returned());
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QVERIFY(!QFile::exists(m_share->filePath(u"Album/QARN.pls"_s)));
        QVERIFY(media_tree::leftOvers(m_share->filePath(u"Album"_s)).isEmpty());
        QCOMPARE(m_players[0]->requestLines(), QList<QByteArray>());
    }

    void localPathOfANetworkPath_data() {
        QTest::addColumn<QString>("networkPath");
        QTest::addColumn<QString>("gvfsRoot");
        QTest::addColumn<QString>("local");
        const QString gvfs = u"/run/user/1/gvfs"_s;
        QTest::newRow("on a mount") << u"\\\\NAS\\movies\\Film.mkv"_s << gvfs << u"/mnt/movies/Film.mkv"_s;
        QTest::newRow("the share itself") << u"\\\\nas\\Movies"_s << gvfs << u"/mnt/movies"_s;
        QTest::newRow("below a mounted subfolder") << u"\\\\nas\\Music\\Jazz\\a.flac"_s << gvfs << u"/mnt/jazz/a.flac"_s;
        QTest::newRow("on a GVFS folder") << u"\\\\box\\tv\\a.ts"_s << gvfs
                                          << u"/run/user/1/gvfs/smb-share:server=box,share=tv/a.ts"_s;
        QTest::newRow("a GVFS folder of no GVFS mount")
            << u"\\\\box\\tv\\a.ts"_s << u"/home/me/gvfs"_s << QString();
        QTest::newRow("no mount") << u"\\\\other\\x\\a.mkv"_s << gvfs << QString();
        QTest::newRow("no network path") << u"/mnt/movies/a.mkv"_s << gvfs << QString();
    }
    void localPathOfANetworkPath() {
        QFETCH(QString, networkPath);
        QFETCH(QString, gvfsRoot);
        QFETCH(QString, local);
        const QByteArray table =
            "//nas/Movies /mnt/movies cifs rw 0 0\n//nas/Music/Jazz /mnt/jazz cifs rw 0 0\n"
            "gvfsd-fuse /run/user/1/gvfs fuse.gvfsd-fuse rw,nosuid,nodev,relatime,user_id=1,group_id=1 0 0\n";
        QCOMPARE(platform::mapToLocalPath(networkPath, table, gvfsRoot, {u"smb-share:server=box,share=tv"_s}), local);
    }

    // A GVFS share folder counts as a share only where the mount table lists
    // its "gvfs" folder as the GVFS mount: a plain folder of that name is no
    // share, and gets no playlist.
    void gvfsFolderIsAShareOnlyOnTheGvfsMount_data() {
        QTest::addColumn<bool>("mounted");
        QTest::newRow("GVFS mount") << true;
        QTest::newRow("plain folder of that name") << false;
    }
    void gvfsFolderIsAShareOnlyOnTheGvfsMount() {
        QFETCH(bool, mounted);
        QTemporaryDir local;
        const QString folder = local.filePath(u"gvfs/smb-share:server=127.0.0.1,share=music"_s);
        QVERIFY(media_tree::addFile(folder, "Jazz/a.flac"));
        QByteArray table = "proc /proc proc rw 0 0\n";
        if (mounted) {
            table += "gvfsd-fuse " + QFile::encodeName(local.filePath(u"gvfs"_s)) +
                     " fuse.gvfsd-fuse rw,nosuid,nodev,relatime,user_id=0,group_id=0 0 0\n";
        }
        platform::setSharePaths(std::make_unique<FakeSharePaths>(table));
        QCOMPARE(openNow(0, folder + u"/Jazz"_s),
                 mounted ? QList<QByteArray>{"GET /cgi-bin/do?cmd=start_playlist_playback&media_url=smb://127.0.0.1/"
                                             "music/Jazz/QARN.pls HTTP/1.1"}
                         : QList<QByteArray>());
        QCOMPARE(QFile::exists(folder + u"/Jazz/QARN.pls"_s), mounted);
    }

    void pathOnNoShareIsLoggedNotSent() {
        QTemporaryDir local;
        QVERIFY(media_tree::addFile(local.path(), "a.mkv"));
        LogCapture log;
        QCOMPARE(openNow(0, local.filePath(u"a.mkv"_s)), QList<QByteArray>());
        QCOMPARE(log.startingWith(u"Media open: ["_s),
                 QStringList{u"Media open: ["_s + local.filePath(u"a.mkv"_s) +
                             u"] is on no network share, so no player can open it; nothing is sent"_s});
    }

    void onlyTheExactVerbOpens_data() {
        QTest::addColumn<QString>("verb");
        QTest::newRow("lower case") << u"play"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("other") << u"OPEN"_s;
    }
    void onlyTheExactVerbOpens() {
        QFETCH(QString, verb);
        addFiles({"Album/a.mp3"});
        QCOMPARE(openNow(0, m_share->filePath(u"Album"_s), verb), QList<QByteArray>());
        QVERIFY(!QFile::exists(m_share->filePath(u"Album/QARN.pls"_s)));
    }

    // A folder whose playlist cannot be written: the 909 line, nothing sent,
    // the old playlist kept.
    void unwritablePlaylistSendsNothing() {
        addFiles({"Album/a.mp3"});
        QVERIFY(QDir().mkpath(m_share->filePath(u"Album/QARN.pls/blocked"_s)));  // a folder in its place
        LogCapture log;
        QCOMPARE(openNow(0, m_share->filePath(u"Album"_s)), QList<QByteArray>());
        QCOMPARE(log.startingWith(u"Error: [909] ["_s).size(), 1);
        QVERIFY(QFileInfo(m_share->filePath(u"Album/QARN.pls/blocked"_s)).isDir());
        QVERIFY(media_tree::leftOvers(m_share->filePath(u"Album"_s)).isEmpty());
    }

    // The scan runs off the main thread; the result comes back to it and is
    // sent from there; the cursor changes happen there too. A second open
    // asked for at once is the one the player ends on.
    void threadedOpenDeliversOnTheMainThread() {
        addFiles({"Album/a.mp3", "Film/VIDEO_TS/VTS_01_1.VOB"});
        Settings.s_ActivePlayer = entry(0);
        TMediaOpen open;
        QList<bool> cursor;
        QList<QThread*> cursorThreads;
        open.setBusyCursor([&](bool busy) {
            cursor << busy;
            cursorThreads << QThread::currentThread();
        });
        QSignalSpy finished(&open, &TMediaOpen::scanFinished);
        Settings.n_Thread = 1;
        Settings.s_Param2 = u"PLAY"_s;
        Settings.s_Param1 = m_share->filePath(u"Album"_s);
        open.Media_Play();
        Settings.s_Param1 = m_share->filePath(u"Film"_s);  // a second open at once
        open.Media_Play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
        QCOMPARE(open.runningScans(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        const QList<QByteArray> lines = m_players[0]->requestLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(),
                 "GET /cgi-bin/do?cmd=launch_media_url&media_url=smb://127.0.0.1/media/Film HTTP/1.1");
        QTRY_COMPARE_WITH_TIMEOUT(liveShareScans(), 0, kWait);
        QCoreApplication::processEvents();
        QVERIFY(cursor.count(true) >= 1);
        QCOMPARE(cursor.count(true), cursor.count(false));
        QCOMPARE(cursorThreads.count(QThread::currentThread()), cursor.size());
    }

    // Opens asked for in quick succession: the player ends on the last one,
    // and the open commands reach it in the order asked, however long each
    // scan takes (here the earlier the open, the longer its listing). A
    // playlist is written whole or not at all.
    void lastOpenAskedIsTheOneThePlayerEndsOn() {
        const int kOpens = 100;
        for (int k = 0; k < kOpens; ++k) {
            addFiles({(numbered(k) + u"/a.mp3"_s).toUtf8()});
        }
        Settings.s_ActivePlayer = entry(0);
        Settings.n_Thread = 1;
        Settings.s_Param2 = u"PLAY"_s;
        TMediaOpen open;
        open.setLister([](const QString& folder, const QString& masks, const TScanOptions& options) {
            const int k = folder.section(u"/f"_s, -1).toInt();
            QThread::msleep(ulong(2 * (kOpens - k)));
            return File_List(folder, masks, options);
        });
        QSignalSpy finished(&open, &TMediaOpen::scanFinished);
        LogCapture log;
        for (int k = 0; k < kOpens; ++k) {
            Settings.s_Param1 = m_share->filePath(numbered(k));
            open.Media_Play();
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), kOpens, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        const QList<QByteArray> lines = m_players[0]->requestLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), "GET /cgi-bin/do?cmd=start_playlist_playback&media_url=smb://127.0.0.1/media/f99/"
                               "QARN.pls HTTP/1.1");
        QByteArrayList sent;
        for (const QByteArray& line : lines) {
            sent << line.mid(line.indexOf("/media/f") + 8, 2);
        }
        QByteArrayList ordered = sent;
        std::sort(ordered.begin(), ordered.end());
        QCOMPARE(sent, ordered);
        QCOMPARE(QSet<QByteArray>(sent.begin(), sent.end()).size(), sent.size());
        // Every open not sent says so.
        QCOMPARE(log.startingWith(u"Media open: ["_s).size(), kOpens - int(sent.size()));
        QTRY_COMPARE_WITH_TIMEOUT(liveShareScans(), 0, kWait);
        for (int k = 0; k < kOpens; ++k) {
            const QString playlist = m_share->filePath(numbered(k) + u"/QARN.pls"_s);
            if (QFile::exists(playlist)) {
                QVERIFY2(media_tree::readAll(playlist).endsWith("Version=2\r\n"), qPrintable(playlist));
            }
            QVERIFY(media_tree::leftOvers(QFileInfo(playlist).path()).isEmpty());
        }
    }

    // A big folder, then a film a moment later: the film plays, and the
    // folder's listing, called off, writes no playlist.
    void aFilmAskedAfterABigFolderWins() {
        addFiles({"Big/a.mp3", "Films/b.mkv"});
        Settings.s_ActivePlayer = entry(0);
        Settings.n_Thread = 1;
        Settings.s_Param2 = u"PLAY"_s;
        StuckListing slow;
        TMediaOpen open;
        open.setLister(slow.lister());
        QSignalSpy finished(&open, &TMediaOpen::scanFinished);
        Settings.s_Param1 = m_share->filePath(u"Big"_s);
        open.Media_Play();
        QVERIFY(slow.waitEntered(kWait));
        QTest::qWait(50);
        Settings.s_Param1 = m_share->filePath(u"Films/b.mkv"_s);
        open.Media_Play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
        slow.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(slow.returned(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(liveShareScans(), 0, kWait);
        QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(m_players[0]->requestLines(),
                 QList<QByteArray>{
                     "GET /cgi-bin/do?cmd=start_file_playback&media_url=smb://127.0.0.1/media/Films/b.mkv HTTP/1.1"});
        QVERIFY(!QFile::exists(m_share->filePath(u"Big/QARN.pls"_s)));
    }

    // A share that stopped answering: the open fails once a look has not
    // come back within its time-out, says so, and sends nothing, also when
    // the look returns at last. Both roads.
    void deadShareFailsAtTheLookTimeOut_data() {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("window-less") << false;
        QTest::newRow("threaded") << true;
    }
    void deadShareFailsAtTheLookTimeOut() {
        QFETCH(bool, threaded);
        addFiles({"Films/b.mkv"});
        const ScopedMediaLimits limits({300, 4});
        DeadShare* dead = installDeadShare();
        dead->die();
        Settings.s_ActivePlayer = entry(0);
        Settings.s_Param1 = u"\\\\127.0.0.1\\media\\Films\\b.mkv"_s;
        Settings.s_Param2 = u"PLAY"_s;
        Settings.n_Thread = threaded ? 1 : 0;
        LogCapture log;
        TMediaOpen open;
        QSignalSpy finished(&open, &TMediaOpen::scanFinished);
        open.Media_Play();  // the window-less road returns: the look hangs for minutes
        if (threaded) {
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        } else {
            QCOMPARE(open.lastResult().outcome, TOpenOutcome::NoAnswer);
            QCOMPARE(openExitStatus(open.lastResult().outcome), 7);
        }
        QCOMPARE(log.startingWith(u"Media open: ["_s),
                 QStringList{u"Media open: [\\\\127.0.0.1\\media\\Films\\b.mkv] is not opened: its share did not "
                             u"answer within 300 ms; nothing is sent"_s});
        QTRY_COMPARE_WITH_TIMEOUT(dead->hanging(), 1, kWait);
        dead->letGo();
        QTRY_COMPARE_WITH_TIMEOUT(liveShareScans(), 0, kWait);
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), threaded ? 1 : 0);
        QCOMPARE(m_players[0]->requestLines(), QList<QByteArray>());
    }

    // Many opens to a dead share: the scan threads stay within their bound,
    // every open ends and says why within the time-outs, and an open of a
    // healthy share while the dead one holds every thread is refused, not
    // dropped. Once the share answers again, opens work.
    void deadShareLeavesBoundedWork() {
        addFiles({"Films/b.mkv"});
        const ScopedMediaLimits limits({200, 3});
        DeadShare* dead = installDeadShare();
        dead->die();
        Settings.s_ActivePlayer = entry(0);
        Settings.n_Thread = 1;
        Settings.s_Param2 = u"PLAY"_s;
        LogCapture log;
        TMediaOpen open;
        QSignalSpy finished(&open, &TMediaOpen::scanFinished);
        const int kOpens = 60;
        int mostScans = 0;
        for (int k = 0; k < kOpens; ++k) {
            Settings.s_Param1 = u"\\\\127.0.0.1\\media\\Films\\b.mkv"_s;
            open.Media_Play();
            mostScans = std::max(mostScans, liveShareScans());
            QTest::qWait(k % 20 == 0 ? 300 : 1);  // now and then one runs into its time-out
            mostScans = std::max(mostScans, liveShareScans());
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), kOpens, kWait);
        QVERIFY2(mostScans <= 3, qPrintable(QString::number(mostScans)));
        QTRY_COMPARE_WITH_TIMEOUT(dead->hanging(), 3, kWait);
        QCOMPARE(log.startingWith(u"Media open: ["_s).size(), kOpens);
        QVERIFY(!log.startingWith(u"Media open: ["_s).filter(u"did not answer within 200 ms"_s).isEmpty());
        // Every scan thread is stuck: a new open waits one time-out for one, then is refused.
        Settings.s_Param1 = m_share->filePath(u"Films/b.mkv"_s);
        open.Media_Play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), kOpens + 1, kWait);
        QVERIFY(log.startingWith(u"Media open: ["_s).last().endsWith(
            u"is not opened: earlier opens still wait for shares that do not answer; nothing is sent"_s));
        dead->letGo();
        QTRY_COMPARE_WITH_TIMEOUT(liveShareScans(), 0, kWait);
        open.Media_Play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), kOpens + 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(m_players[0]->requestLines(),
                 QList<QByteArray>{
                     "GET /cgi-bin/do?cmd=start_file_playback&media_url=smb://127.0.0.1/media/Films/b.mkv HTTP/1.1"});
    }

    // Each emulator's state follows what was opened: its next status says so.
    void emulatorReportsWhatWasOpened_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("statusPath");
        QTest::addColumn<QString>("reported");
        QTest::newRow("Dune HD") << 0 << u"/cgi-bin/do?cmd=status"_s << u"smb://127.0.0.1/media/Films/Big Film.mkv"_s;
        QTest::newRow("Zidoo") << 1 << u"/ZidooVideoPlay/getPlayStatus"_s << u"127.0.0.1#MEDIA/FILMS/BIG FILM.MKV"_s;
        QTest::newRow("Zappiti") << 2 << u"/zpt?q=status"_s << u"title:Big Film.mkv"_s;
    }
    void emulatorReportsWhatWasOpened() {
        QFETCH(int, family);
        QFETCH(QString, statusPath);
        QFETCH(QString, reported);
        addFiles({"Films/Big Film.mkv"});
        QCOMPARE(openNow(family, m_share->filePath(u"Films/Big Film.mkv"_s)).size(), 1);
        RecordingHandler handler;
        Send_Get(m_players[family]->hostAndPort(), statusPath, {}, handler.ref());
        QCOMPARE(handler.calls.size(), 1);
        QVERIFY2(handler.calls.first().text.contains(reported), qPrintable(handler.calls.first().text));
    }

    void openCommandsWaitLonger_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("open");
        for (int command : {61, 100, 102, 103, 104, 105}) {
            QTest::addRow("%d", command) << command << true;
        }
        for (int command : {0, 5, 30, 60}) {
            QTest::addRow("%d", command) << command << false;
        }
    }
    void openCommandsWaitLonger() {
        QFETCH(int, command);
        QFETCH(bool, open);
        QCOMPARE(requestLimits().openTimeoutMs, 25000);
        QCOMPARE(timeoutForCommand(TSendCommand(command)), open ? 25000 : requestLimits().commandTimeoutMs);
    }

    // A player that never answers: the window-less open returns when the open
    // time-out ends, with the transport's failure line.
    void deadPlayerEndsAtTheOpenTimeOut() {
        TRequestLimits limits = requestLimits();
        limits.openTimeoutMs = 300;
        limits.commandTimeoutMs = 1;  // not the one an open waits for
        ScopedLimits scoped(limits);
        addFiles({"a.mkv"});
        m_players[0]->setFault({emulator::Fault::NoAnswer});
        LogCapture log;
        openNow(0, m_share->filePath(u"a.mkv"_s));
        m_players[0]->clearFault();
        // The open's own time-out ended it, not the command time-out.
        QCOMPARE(log.startingWith(u"Error: [5011] ["_s),
                 QStringList{u"Error: [5011] [No complete answer within 300 ms]"_s});
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5011"_s);
    }
};

QTEST_GUILESS_MAIN(TestMediaOpen)
#include "tst_media_open.moc"
