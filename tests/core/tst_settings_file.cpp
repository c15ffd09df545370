// The settings file where the file system is not plain: a folder the program
// cannot write, links, saves cut short by a kill, a pipe or a folder in the
// file's place, and numbers in it that no desktop has.
#include "durable_file.h"
#include "errors.h"
#include "ini_document.h"
#include "ini_location.h"
#include "log_router.h"
#include "placement_limits.h"
#include "system_info.h"
#include "win_restorer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A window that is only a record, for the store's placement keys.
class FakeWindow final : public IPlacedWindow {
public:
    QString sectionName() const override { return u"F_Main_Control"_s; }
    bool isShown() const override { return true; }
    QRect bounds() const override { return m_bounds; }
    void setBounds(const QRect& bounds) override { m_bounds = bounds; }
    TWindowState placementState() const override { return wsNormal; }
    void setPlacementState(TWindowState) override {}

    QRect m_bounds{10, 20, 431, 698};
};

class FakeSystemInfo final : public platform::SystemInfo {
public:
    explicit FakeSystemInfo(QString exe) : m_exe(std::move(exe)) {}
    QString userName() const override { return u"someone"_s; }
    QString fileVersion() const override { return u"1.2.3.4"_s; }
    QString executablePath() const override { return m_exe; }

private:
    QString m_exe;
};

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool isLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The number of a process that has ended.
qint64 endedProcess() {
    QProcess process;
    process.start(u"true"_s, {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// A point in time `seconds` from now, for the files' modification times.
QDateTime at(int seconds) { return QDateTime::currentDateTime().addSecs(seconds); }

}  // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

    QStringList m_log;

private Q_SLOTS:
    void init() {
        Set_Log_Sink([this](const QString& line) { m_log << line; });
    }
    void cleanup() {
        Set_Log_Sink({});
        m_log.clear();
    }

    // Saves go beside the executable when they can; else to the user's
    // configuration folder, and the file read is the one that exists, the
    // newer when both do.
    void locationChoice_data() {
        QTest::addColumn<bool>("savable");
        QTest::addColumn<int>("besideAge");  // seconds ago; -1 when missing
        QTest::addColumn<int>("configAge");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("save");
        const QString beside = u"beside"_s;
        const QString config = u"config"_s;
        QTest::newRow("beside, folder writable") << true << 100 << -1 << beside << beside;
        QTest::newRow("beside, a newer copy in the config folder") << true << 100 << 10 << beside << beside;
        QTest::newRow("nothing yet, folder writable") << true << -1 << -1 << beside << beside;
        QTest::newRow("beside only, folder read-only") << false << 100 << -1 << beside << config;
        QTest::newRow("both, the config copy newer") << false << 100 << 10 << config << config;
        QTest::newRow("both, the file beside newer") << false << 10 << 100 << beside << config;
        QTest::newRow("config only") << false << -1 << 10 << config << config;
        QTest::newRow("none, folder read-only") << false << -1 << -1 << config << config;
    }
    void locationChoice() {
        QFETCH(bool, savable);
        QFETCH(int, besideAge);
        QFETCH(int, configAge);
        QFETCH(QString, read);
        QFETCH(QString, save);
        platform::TIniPlaces places;
        places.beside = u"/opt/qarn/qarn.ini"_s;
        places.config = u"/home/u/.config/qarn/qarn.ini"_s;
        places.besideSavable = savable;
        places.besideModified = besideAge < 0 ? QDateTime() : at(-besideAge);
        places.configModified = configAge < 0 ? QDateTime() : at(-configAge);
        const platform::TIniLocation location = platform::chooseIniLocation(places);
        const auto path = [&](const QString& which) { return which == u"beside"_s ? places.beside : places.config; };
        QCOMPARE(location.usualPath, places.beside);
        QCOMPARE(location.readPath, path(read));
        QCOMPARE(location.savePath, path(save));
    }

    // The file beside a folder that cannot be written is read; the save goes
    // to the configuration folder, keeps the user's lines, says where in the
    // log, and the next read takes what it saved.
    void readsBesideSavesWhereItCan() {
        QTemporaryDir dir;
        const platform::TIniLocation location{dir.filePath(u"opt/qarn.ini"_s), dir.filePath(u"opt/qarn.ini"_s),
                                              dir.filePath(u"config/qarn.ini"_s)};
        QDir().mkpath(dir.filePath(u"opt"_s));
        QDir().mkpath(dir.filePath(u"config"_s));
        const QByteArray beside = "[Players]\nIP_scan_begin=10.0.0.1\nPlayers=Zidoo [10.0.0.9]|\n";
        writeBytes(location.readPath, beside);
        TWinRestorer store(location, kWhatSave);
        QCOMPARE(store.notes(),
                 QStringList{u"Settings: read from "_s + location.readPath + u", saved to "_s + location.savePath +
                             u" ("_s + dir.filePath(u"opt"_s) + u" cannot be written)"_s});
        TSettings s = store.Restore(nullptr, kWhatSave);
        QCOMPARE(s.s_Players, u"Zidoo [10.0.0.9]|"_s);
        s.s_ActivePlayer = u"Zidoo [10.0.0.9]"_s;
        store.Save(nullptr, kWhatSave, s);
        QCOMPARE(readBytes(location.readPath), beside);
        QCOMPARE(m_log, QStringList{u"Settings: saved to "_s + location.savePath});
        const IniDocument saved(location.savePath);
        QCOMPARE(saved.value(u"Players", u"IP_scan_begin"), u"10.0.0.1"_s);
        QCOMPARE(saved.value(u"Players", u"Active_Player"), u"Zidoo [10.0.0.9]"_s);
        QCOMPARE(store.IniFileName(), location.savePath);
        QCOMPARE(store.Restore(nullptr, kWhatSave).s_ActivePlayer, u"Zidoo [10.0.0.9]"_s);
    }

    // The location of the running program comes from the files themselves:
    // beside the executable in a writable folder, nothing said about it.
    void programLocation() {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        const QString exe = dir.filePath(u"qarn"_s);
        const platform::TIniLocation location = platform::iniLocation(exe);
        QCOMPARE(location.readPath, dir.filePath(u"qarn.ini"_s));
        QCOMPARE(location.savePath, dir.filePath(u"qarn.ini"_s));
        auto saved = platform::setSystemInfo(std::make_unique<FakeSystemInfo>(exe));
        QVERIFY(TWinRestorer::Create(true, kWhatSave)->notes().isEmpty());
        platform::setSystemInfo(std::move(saved));
        // A folder that is not there cannot be written: saves go to the configuration folder.
        const platform::TIniLocation elsewhere = platform::iniLocation(u"/nonexistent/qarn"_s);
        QCOMPARE(elsewhere.savePath,
                 QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/qarn.ini"_s);
        QCOMPARE(elsewhere.readPath, elsewhere.savePath);
    }

    // A save through a chain of links writes the file at its end and leaves
    // every link a link.
    void savesThroughLinks_data() {
        QTest::addColumn<QStringList>("links");  // name, target; name, target ...
        QTest::addColumn<QString>("end");        // the file written, empty when none can be
        QTest::newRow("relative chain") << QStringList{u"qarn.ini"_s, u"mid.ini"_s, u"mid.ini"_s, u"real.ini"_s}
                                        << u"real.ini"_s;
        QTest::newRow("through a folder")
            << QStringList{u"qarn.ini"_s, u"sub/mid.ini"_s, u"sub/mid.ini"_s, u"../real.ini"_s} << u"real.ini"_s;
        QTest::newRow("to a file not there yet")
            << QStringList{u"qarn.ini"_s, u"mid.ini"_s, u"mid.ini"_s, u"new.ini"_s} << u"new.ini"_s;
        QTest::newRow("in a circle") << QStringList{u"qarn.ini"_s, u"mid.ini"_s, u"mid.ini"_s, u"qarn.ini"_s}
                                     << QString();
    }
    void savesThroughLinks() {
        QFETCH(QStringList, links);
        QFETCH(QString, end);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(u"sub"_s));
        writeBytes(dir.filePath(u"real.ini"_s), "[Players]\nIP_scan_begin=10.0.0.1\n");
        for (qsizetype i = 0; i < links.size(); i += 2) {
            QVERIFY(::symlink(QFile::encodeName(links[i + 1]).constData(),
                              QFile::encodeName(dir.filePath(links[i])).constData()) == 0);
        }
        const QString path = dir.filePath(u"qarn.ini"_s);
        TWinRestorer store(path, kWhatSave);
        TSettings s = store.Restore(nullptr, kWhatSave);
        s.s_ActivePlayer = u"Linked"_s;
        if (end.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(EIniWriteError, store.Save(nullptr, kWhatSave, s));
        } else {
            store.Save(nullptr, kWhatSave, s);
            const IniDocument written(dir.filePath(end));
            QCOMPARE(written.value(u"Players", u"Active_Player"), u"Linked"_s);
            if (end == u"real.ini"_s) {
                QCOMPARE(written.value(u"Players", u"IP_scan_begin"), u"10.0.0.1"_s);
            }
            QCOMPARE(store.Restore(nullptr, kWhatSave).s_ActivePlayer, u"Linked"_s);
        }
        for (qsizetype i = 0; i < links.size(); i += 2) {
            QVERIFY2(isLink(dir.filePath(links[i])), qPrintable(links[i]));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).filter(u".save-"_s), QStringList());
    }

    // What saves killed half-way left goes at the next start, and only that:
    // a temporary of a save still being written (its writer alive, or its
    // lock held), files of other names, and anything not a plain file stay.
    void staleTemporariesGo() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        writeBytes(path, "[Players]\n");
        const QString ended = QString::number(endedProcess());
        const QString alive = QString::number(::getpid());
        const QString stale1 = u"qarn.ini.save-"_s + ended + u"-k3x9q2"_s;
        const QString stale2 = u"qarn.ini.save-"_s + ended + u"-0"_s;
        const QString locked = u"qarn.ini.save-"_s + ended + u"-locked1"_s;
        const QStringList kept{u"qarn.ini.save-"_s + alive + u"-a1b2c3"_s,
                               locked,
                               u"qarn.ini.old"_s,
                               u"qarn.ini.save-old"_s,
                               u"qarn.ini.save-"_s + ended + u"-k3x9q2.bak"_s,
                               u"other.ini.save-"_s + ended + u"-k3x9q2"_s};
        for (const QString& name : QStringList{stale1, stale2} + kept) {
            writeBytes(dir.filePath(name), "[Players]\nhalf");
        }
        QVERIFY(QDir(dir.path()).mkdir(u"qarn.ini.save-"_s + ended + u"-folder"_s));
        const QByteArray link = QFile::encodeName(dir.filePath(u"qarn.ini.save-"_s + ended + u"-lnk"_s));
        QVERIFY(::symlink("qarn.ini.old", link.constData()) == 0);
        // Another process writing there (one this system cannot see by its number) holds the lock.
        const int writer = ::open(QFile::encodeName(dir.filePath(locked)).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(writer >= 0 && ::flock(writer, LOCK_EX) == 0);

        QCOMPARE(platform::removeStaleReplacements(path), 2);
        ::close(writer);
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY(!left.contains(stale1) && !left.contains(stale2));
        for (const QString& name : kept) {
            QVERIFY2(left.contains(name), qPrintable(name));
        }
        QVERIFY(left.contains(u"qarn.ini.save-"_s + ended + u"-folder"_s));
        QVERIFY(left.contains(u"qarn.ini.save-"_s + ended + u"-lnk"_s));
        QCOMPARE(readBytes(path), QByteArray("[Players]\n"));
        // With its writer gone the locked one goes too.
        QCOMPARE(platform::removeStaleReplacements(path), 1);
    }

    // The program's start clears them beside the file it saves, and says so.
    void startClearsStaleTemporaries() {
        QTemporaryDir dir;
        const QString exe = dir.filePath(u"qarn"_s);
        const QString stale = dir.filePath(u"qarn.ini.save-"_s + QString::number(endedProcess()) + u"-zz9"_s);
        writeBytes(stale, "[Play");
        auto saved = platform::setSystemInfo(std::make_unique<FakeSystemInfo>(exe));
        const std::unique_ptr<TWinRestorer> store = TWinRestorer::Create(true, kWhatSave);
        platform::setSystemInfo(std::move(saved));
        QVERIFY(!QFileInfo::exists(stale));
        QCOMPARE(store->notes(), QStringList{u"Settings: removed 1 temporary files of unfinished saves of "_s +
                                             dir.filePath(u"qarn.ini"_s)});
    }

    // A pipe, a folder or a device in the file's place is not read (a pipe
    // would hold the start until someone wrote to it), is said in the log,
    // gives the defaults, and is not replaced by a save.
    void nonRegularFileRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << u"pipe"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("link to a device") << u"device"_s;
    }
    void nonRegularFileRefused() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        const QByteArray name = QFile::encodeName(path);
        if (kind == u"pipe"_s) {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == u"folder"_s) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QVERIFY(::symlink("/dev/zero", name.constData()) == 0);
        }
        struct stat before {};
        QVERIFY(::lstat(name.constData(), &before) == 0);

        TWinRestorer store(path, kWhatSave);
        QFutureWatcher<TSettings> reading;
        reading.setFuture(QtConcurrent::run([&store]() { return store.Restore(nullptr, kWhatSave); }));
        if (!QTest::qWaitFor([&reading]() { return reading.isFinished(); }, 10000)) {
            if (kind == u"pipe"_s) {
                // Lets the stuck reader go, so that the test can end.
                ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
            }
            reading.waitForFinished();
            QFAIL("the settings were read from something that never ends");
        }
        QCOMPARE(reading.result().s_ActiveStyle, u"Smokey Quartz Kamri"_s);
        const QString note =
            u"Settings: "_s + path + u" is not a regular file: left alone, the defaults are in force"_s;
        QCOMPARE(store.notes(), QStringList{note});

        QVERIFY_THROWS_EXCEPTION(EIniWriteError, store.Save(nullptr, kWhatSave, reading.result()));
        struct stat after {};
        QVERIFY(::lstat(name.constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    // Numbers no desktop has are brought into its range before the window's
    // rectangle is built from them (whose right edge is left + width).
    void hugePlacementClamped_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("usual") << u"Width=440\nHeight=700\nTop=30\nLeft=40"_s << QRect(40, 30, 440, 700);
        QTest::newRow("huge width") << u"Width=100000\nHeight=700\nTop=30\nLeft=40"_s << QRect(40, 30, 32767, 700);
        QTest::newRow("left at the end of int")
            << u"Width=440\nHeight=700\nTop=30\nLeft=2147483000"_s << QRect(32767, 30, 440, 700);
        QTest::newRow("both at the end of int")
            << u"Width=2147483647\nHeight=2147483647\nTop=2147483647\nLeft=2147483647"_s
            << QRect(32767, 32767, 32767, 32767);
        QTest::newRow("least int") << u"Width=-2147483648\nHeight=-5\nTop=-2147483648\nLeft=-2147483648"_s
                                   << QRect(-32768, -32768, 0, 0);
    }
    void hugePlacementClamped() {
        QFETCH(QString, keys);
        QFETCH(QRect, bounds);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        writeBytes(path, (u"[F_Main_Control]\n"_s + keys + u'\n').toUtf8());
        FakeWindow window;
        TWinRestorer(path, kWhatSave).Restore_Section(nullptr, window);
        QCOMPARE(window.m_bounds, bounds);
        QCOMPARE(qint64(window.m_bounds.right()), qint64(bounds.x()) + bounds.width() - 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
