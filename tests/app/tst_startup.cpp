// Runs the real program: the single-instance rule, its three roads and the
// settings saved when the session asks it to end.
#include "ini_document.h"
#include "player_emulator.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The desktop's notification service, played on a private bus: it notes
// every notice it is given.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // When set, GetCapabilities also reports "body-markup", which tells a client that the body is
    // read as markup and so must arrive escaped; the markup row of noticeSaysWhyNothingOpened sets
    // it before the program starts.
    bool markup = false;
    QStringList notices;  // summary, a line break, body

public Q_SLOTS:
    // Exported over D-Bus, like Notify, by ExportAllSlots; the reply is the capability list the
    // program can ask for before it sends a notice.
    QStringList GetCapabilities() { return markup ? QStringList{u"body"_s, u"body-markup"_s} : QStringList{u"body"_s}; }
    // Takes the full Notify argument list so the call matches the service's method, but keeps only
    // summary and body; the returned id is the count after the append, so the first notice gets 1
    // and each later one the next number.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int) {
        notices << summary + u'\n' + body;
        return uint(notices.size());
    }
};

}  // namespace

// Each test function runs against a fresh temporary folder holding a copy of the built program,
// its settings file, a private runtime folder and a mount table; init builds it, start and
// startWindow launch processes inside it, and cleanup kills what is left and deletes the folder.
// The knobs m_env, m_workingDir and m_readErrors are set before start and reset in cleanup.
class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the program copy inside m_dir, so the settings file written by writeIni sits in the
    // same folder as the executable that is run.
    QString m_exe;
    // Every process that start creates; cleanup kills any still running and deletes each, so a
    // failing test cannot leave an instance holding the lock for the next one.
    QList<QProcess*> m_running;
    // Applied in start after the fixed variables, so an entry here replaces them; lockFolderInTmp
    // uses a null value to take XDG_RUNTIME_DIR away, and noticeSaysWhyNothingOpened points the
    // session bus at its own daemon.
    QMap<QString, QString> m_env;  // a null value removes the variable
    // Empty means the child inherits the test's own working directory; the relative-path tests set
    // it to a folder under the share.
    QString m_workingDir;
    // When true, stderr is kept on its own channel so the test can read the program's messages
    // with readAllStandardError; otherwise it is forwarded to the test's output and cannot be read
    // back.
    bool m_readErrors = false;

    // The settings file lies beside the copied executable in the same temporary folder.
    QString iniPath() const { return m_dir->filePath(u"qarn.ini"_s); }

    // A mount table line that makes the test's "gvfs" folder a GVFS mount.
    QString mountTable() const {
        // The table is written once per temporary folder; later calls find the file and only
        // return its path.
        const QString path = m_dir->filePath(u"mounts"_s);
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly)) {
            // One line in the /proc/mounts layout: source, mount point, type fuse.gvfsd-fuse,
            // options and the two trailing numbers; the mount point is the test's gvfs folder,
            // which need not exist yet.
            file.write("gvfsd-fuse " + QFile::encodeName(m_dir->filePath(u"gvfs"_s)) +
                       " fuse.gvfsd-fuse rw,nosuid,nodev,relatime,user_id=0,group_id=0 0 0\n");
        }
        return path;
    }

    // Launches the copy and returns at once without waiting for it to start; the process is owned
    // by the test object and recorded in m_running. With holdTermination, SIGTERM, SIGHUP and
    // SIGINT are blocked in the child before the program is executed.
    QProcess* start(const QStringList& args = {}, bool holdTermination = false) {
        auto* process = new QProcess(this);
        if (holdTermination) {
            // The request stays pending in the new process from its first
            // instruction on, so it reaches the program at the very start.
            process->setChildProcessModifier([] {
                // The modifier runs in the child after the fork and before exec, and a blocked
                // signal mask is kept across exec.
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, SIGTERM);
                sigaddset(&set, SIGHUP);
                sigaddset(&set, SIGINT);
                ::sigprocmask(SIG_BLOCK, &set, nullptr);
            });
        }
        // Starts from the test's own environment, then sends the runtime folder, the configuration
        // folder, the display and the session bus into the temporary folder or away from the
        // desktop.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The runtime folder is the one init created with mode 700; lockFolderInTmp removes the
        // variable to force the fallback in the temporary folder.
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir->filePath(u"run"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir->filePath(u"config"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The program's built-in server stays on loopback.
        env.insert(u"QARN_TEST_LOCAL_IP"_s, u"127.0.0.1"_s);
        // The test's "gvfs" folder counts as the GVFS mount of shares.
        env.insert(u"QARN_TEST_MOUNTS"_s, mountTable());
        // Notices go to a bus of the test's own, never to the desktop's.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_dir->filePath(u"no-bus"_s));
        // Overrides go last so they win over the values set above; a null value removes the
        // variable entirely instead of setting it empty.
        for (auto it = m_env.cbegin(); it != m_env.cend(); ++it) {
            if (it.value().isNull()) {
                env.remove(it.key());
            } else {
                env.insert(it.key(), it.value());
            }
        }
        process->setProcessEnvironment(env);
        if (!m_workingDir.isEmpty()) {
            process->setWorkingDirectory(m_workingDir);
        }
        process->setProcessChannelMode(m_readErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        process->start(m_exe, args);
        // Recorded even when the start fails, so cleanup still deletes it.
        m_running << process;
        return process;
    }

    // The program runs its window once it listens for the session's end.
    static bool catchesTermination(const QProcess* process) {
        // Reads the SigCgt line from /proc, a hexadecimal mask of the signals the process has
        // handlers for, where signal n is bit n-1; SIGTERM is 15 on Linux, so the bit tested is
        // 14, mask 0x4000. The result is false when the status file cannot be opened, such as
        // after the process has ended.
        QFile status(u"/proc/"_s + QString::number(process->processId()) + u"/status"_s);
        if (!status.open(QIODevice::ReadOnly)) {
            return false;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            // "SigCgt:" is 7 bytes long, so mid(7) leaves the hex digits, trimmed of blanks before
            // parsing.
            if (line.startsWith("SigCgt:")) {
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1))) != 0;
            }
        }
        return false;
    }

    // Returns the process only once it has a SIGTERM handler, which the tests take as the sign
    // that the window runs; nullptr if it does not start within 10 s, exits first, or 30 s pass.
    QProcess* startWindow(const QStringList& args = {}) {
        QProcess* process = start(args);
        if (!process->waitForStarted(10000)) {
            return nullptr;
        }
        QDeadlineTimer deadline(30000);
        // qWait keeps the test's event loop running between the 20 ms checks.
        while (!catchesTermination(process) && process->state() == QProcess::Running && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        // The loop also ends on exit or deadline, so the handler is checked once more to tell
        // those cases from success.
        return catchesTermination(process) ? process : nullptr;
    }

    // WriteOnly truncates, so the file holds exactly the given text, encoded as UTF-8.
    void writeIni(const QString& text) {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // An absent file reads as empty, so before-and-after comparisons also hold when no settings
    // file was ever written.
    QByteArray readIni() const {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A media file as the file manager gives it on a GVFS share folder.
    QString sharedFilm() const {
        // The folder name follows the GVFS naming of an SMB share and lies below the gvfs mount
        // point that mountTable declares.
        const QString folder = m_dir->filePath(u"gvfs/smb-share:server=127.0.0.1,share=media"_s);
        QDir().mkpath(folder);
        // Creates an empty file; the returned path is empty when it cannot be created.
        QFile film(folder + u"/Film 1.mkv"_s);
        return film.open(QIODevice::WriteOnly) ? film.fileName() : QString();
    }
    // Keeps only the request lines that start playback, so other requests the emulator received do
    // not count.
    static QList<QByteArray> opens(const emulator::PlayerEmulator& player) {
        QList<QByteArray> found;
        for (const QByteArray& line : player.requestLines()) {
            if (line.contains("start_file_playback")) {
                found << line;
            }
        }
        return found;
    }
    static constexpr char kFilmOpen[] =
        "GET /cgi-bin/do?cmd=start_file_playback&media_url=smb://127.0.0.1/media/Film%201.mkv HTTP/1.1";

private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, so every row gets its own
    // folder and program copy.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir(m_dir->path()).mkpath(u"run"_s);
        // Only the owner may read, write or enter the runtime folder.
        QFile::setPermissions(m_dir->filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_exe = m_dir->filePath(u"qarn"_s);
        // QARN_EXE is the built program's path, set at build time; running a copy keeps each
        // test's settings file beside its own executable.
        QVERIFY(QFile::copy(QStringLiteral(QARN_EXE), m_exe));
    }
    // Qt Test calls cleanup after each test function and row, also after a failed check.
    void cleanup() {
        for (QProcess* process : std::as_const(m_running)) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                // Waits up to 5 s for the kill to take effect before the QProcess is deleted.
                process->waitForFinished(5000);
            }
            delete process;
        }
        m_running.clear();
        // Deleting the QTemporaryDir removes the folder and everything the processes wrote there.
        m_dir.reset();
        m_env.clear();
        m_workingDir.clear();
        m_readErrors = false;
    }

    // The second start, with no arguments, must find the first instance and end on its own with
    // status 0 while the first keeps running.
    void secondStartWithoutArgumentsEndsAtOnce() {
        QProcess* first = startWindow();
        QVERIFY(first);
        QProcess* second = start();
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
    }

    // SIGKILL cannot be caught, so the first instance gets no chance to release anything itself;
    // the next start must still reach its window.
    void killedFirstInstanceDoesNotBlockTheNext() {
        QProcess* first = startWindow();
        QVERIFY(first);
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        QVERIFY(startWindow());
    }

    // Looks for libSDL2 among the files mapped into the process's memory, as listed under /proc.
    static bool sdlMapped(const QProcess* process) {
        QFile maps(u"/proc/"_s + QString::number(process->processId()) + u"/maps"_s);
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libSDL2");
    }

    // SDL and the libraries it brings come only with the joystick: a start
    // with the switch off never loads them, one with it on loads them when
    // the switch comes up (with no pad there it then turns itself off).
    void sdlOnlyWithTheJoystick_data() {
        QTest::addColumn<QString>("joystick");
        QTest::newRow("off") << u"Off"_s;
        QTest::newRow("on") << u"On"_s;
    }
    // With the switch off one check once the window is up suffices; with it on the library may
    // load later, so the map is polled for up to 20 s.
    void sdlOnlyWithTheJoystick() {
        QFETCH(QString, joystick);
        writeIni(u"[Joystick]\nJoystick="_s + joystick + u'\n');
        QProcess* process = startWindow();
        QVERIFY(process);
        if (joystick == u"Off"_s) {
            QVERIFY(!sdlMapped(process));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(sdlMapped(process), 20000);
        }
    }

    // Three signals times two moments give six rows.
    void terminationClosesTheWindowAndSaves_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("duringStart");
        for (const auto& [name, sig] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}}) {
            QTest::addRow("%s, window up", name) << sig << false;
            QTest::addRow("%s, during the start", name) << sig << true;
        }
    }
    // Each signal must end the program with status 0, so it was handled rather than fatal, and the
    // settings must be saved at either moment.
    void terminationClosesTheWindowAndSaves() {
        QFETCH(int, signal);
        QFETCH(bool, duringStart);
        writeIni(u"; kept\n[Players]\nIP_scan_begin=192.168.1.0\n[Settings]\nShow_Control=On\n"_s);
        QProcess* process = nullptr;
        if (duringStart) {
            // The signal below is sent right after waitForStarted, possibly before the program has
            // any handler; the blocked mask keeps it from ending the program there.
            process = start({}, true);
            QVERIFY(process->waitForStarted(10000));
        } else {
            process = startWindow();
            QVERIFY(process);
        }
        ::kill(pid_t(process->processId()), signal);
        QVERIFY(process->waitForFinished(20000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        const QByteArray ini = readIni();
        // The leading comment and the first section must come back byte for byte at the start of
        // the saved file.
        QVERIFY(ini.startsWith("; kept\n[Players]\nIP_scan_begin=192.168.1.0\n"));
        IniDocument saved;
        saved.setText(QString::fromUtf8(ini));
        // Keys missing from the written file must appear with these values, and Show_Control must
        // keep the value it was given.
        QCOMPARE(saved.value(u"F_Main_Control", u"Width"), u"431"_s);
        QCOMPARE(saved.value(u"Settings", u"Show_Control"), u"On"_s);
        QCOMPARE(saved.value(u"Joystick", u"B_SELECT"), u"B7"_s);
        // The lock went with the process: the next start runs its window.
        QVERIFY(startWindow());
    }

    // Without a runtime folder the lock lives in a folder of its own in the
    // temporary folder: created private, and refused when someone else made
    // it first; then the program starts as usual.
    void lockFolderInTmp_data() {
        QTest::addColumn<bool>("foreign");
        QTest::newRow("absent: created with mode 700") << false;
        QTest::newRow("made and held by another user: refused") << true;
    }
    // TMPDIR points into the test folder and XDG_RUNTIME_DIR is removed, so the program must fall
    // back to the qarn-<uid> folder there; stderr is kept for the refusal message.
    void lockFolderInTmp() {
        QFETCH(bool, foreign);
        const QString tmp = m_dir->filePath(u"tmp"_s);
        QVERIFY(QDir().mkpath(tmp));
        m_env.insert(u"TMPDIR"_s, tmp);
        m_env.insert(u"XDG_RUNTIME_DIR"_s, QString());
        m_readErrors = true;
        // qarn- followed by the numeric user id of the test, which the child shares.
        const QString folder = tmp + u"/qarn-"_s + QString::number(::getuid());
        const QByteArray lockPath = QFile::encodeName(folder + u"/QARN_IP.lock"_s);
        int held = -1;
        // Closes the held descriptor on every way out of the test, including a failed check or a
        // skip.
        const auto release = qScopeGuard([&held] {
            if (held >= 0) {
                ::close(held);
            }
        });
        // Only root can give a folder to another user. The folder is made world-writable and given
        // away, and a lock file inside is created and held exclusively by the test; since
        // startWindow must still succeed, the program does not take its lock in that file.
        if (foreign) {
            if (::getuid() != 0) {
                QSKIP("making a folder of another user needs root");
            }
            const uid_t other = 65534;
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
            QVERIFY(::chown(QFile::encodeName(folder).constData(), other, other) == 0);
            held = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0666);
            QVERIFY(held >= 0);
            QVERIFY(::fchown(held, other, other) == 0);
            QVERIFY(::flock(held, LOCK_EX | LOCK_NB) == 0);
        }
        QProcess* process = startWindow();
        QVERIFY(process);
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(folder).constData(), &info) == 0);
        if (foreign) {
            QVERIFY(process->readAllStandardError().contains("is not a folder of this user"));
            QCOMPARE(info.st_mode & 07777, mode_t(0777));  // left as it is
        } else {
            // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type,
            // so exactly 0700 is required.
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
            // The lock is taken there: a second start ends at once.
            QProcess* second = start();
            QVERIFY(second->waitForFinished(20000));
            QCOMPARE(second->exitCode(), 0);
            QCOMPARE(process->state(), QProcess::Running);
        }
    }

    // The file manager's entry used while the program runs: the second
    // process opens the path on the active player and ends; the window is
    // not touched.
    void windowlessOpenWhileTheWindowRuns() {
        // The emulator answers as a player of the Dune family on a loopback port of its own.
        emulator::PlayerEmulator player(emulator::Family::Dune);
        QVERIFY(player.listen());
        // The active player is named with the emulator's address and port in brackets, so the
        // second process sends its command there.
        writeIni(u"[Players]\nActive_Player=Dune HD [127.0.0.1:"_s + QString::number(player.port()) +
                 u"]\n[Settings]\nShow_Control=On\n"_s);
        QProcess* first = startWindow();
        QVERIFY(first);
        // Snapshot taken with the window up, so the final comparison shows the second process
        // wrote nothing.
        const QByteArray before = readIni();
        const QString film = sharedFilm();
        QProcess* second = start({film, u"PLAY"_s});
        // QTRY keeps the test's event loop running while it waits, which waitForFinished would
        // block.
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 40000);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // Exactly one playback request, for the shared film.
        QCOMPARE(opens(player), QList<QByteArray>{kFilmOpen});
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(readIni(), before);
    }

    // A first start with a path opens it while the window comes up; a
    // relative path is taken from the working directory.
    void firstStartWithAPathOpensIt_data() {
        QTest::addColumn<bool>("relative");
        QTest::newRow("full path") << false;
        QTest::newRow("relative path") << true;
    }
    void firstStartWithAPathOpensIt() {
        QFETCH(bool, relative);
        emulator::PlayerEmulator player(emulator::Family::Dune);
        QVERIFY(player.listen());
        const QString entry = u"Dune HD [127.0.0.1:"_s + QString::number(player.port()) + u']';
        // The player is listed under Players, an entry ended by "|", and also chosen as active.
        writeIni(u"[Players]\nPlayers="_s + entry + u"|\nActive_Player="_s + entry +
                 u"\n[Settings]\nShow_Control=On\n"_s);
        const QFileInfo film(sharedFilm());
        if (relative) {
            // For the relative row the program starts in the film's folder and gets only "Film
            // 1.mkv".
            m_workingDir = film.path();
        }
        QVERIFY(startWindow({relative ? film.fileName() : film.filePath()}));
        // Waits until exactly one playback request has arrived, then checks it is the expected
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(opens(player).size(), 1, 30000);
        QCOMPARE(opens(player), QList<QByteArray>{kFilmOpen});
    }

    // No player at the address: the window-less process still ends.
    void windowlessOpenWithADeadPlayerEnds() {
        quint16 port = 0;
        {
            // The emulator is destroyed at the end of this block, so its port was just in use and
            // nothing listens there when the program connects.
            emulator::PlayerEmulator gone(emulator::Family::Dune);
            QVERIFY(gone.listen());
            port = gone.port();
        }
        writeIni(u"[Players]\nActive_Player=Dune HD [127.0.0.1:"_s + QString::number(port) +
                 u"]\n[Settings]\nShow_Control=Off\n"_s);
        m_readErrors = true;
        QProcess* process = start({sharedFilm(), u"PLAY"_s});
        QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 40000);
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        // Status 6 is the code expected when the player does not take the command.
        QCOMPARE(process->exitCode(), 6);
        const QByteArray said = process->readAllStandardError();
        // Only the frame of the message is checked, the "qarn: [" prefix and the reason after the
        // path; the stderr text is printed when the check fails.
        QVERIFY2(said.startsWith("qarn: [") && said.contains("] is not opened: the player did not take the command"),
                 said.constData());
    }

    // The window-less road says on stderr, in one line, why nothing was
    // opened, and its exit status tells it; a relative path is taken from
    // the working directory.
    void windowlessSaysWhyNothingOpened_data() {
        // The rows cover every status from 0 to 5; "from" is null for an absolute path and "." or
        // a subfolder for relative ones.
        QTest::addColumn<QString>("player");  // the active player: "Dune", "Zidoo" or "none"
        QTest::addColumn<QString>("from");    // the working directory below the share folder ("" the test's own)
        QTest::addColumn<QString>("path");    // "share/..." below the share folder, "local/..." on no share
        QTest::addColumn<QString>("verb");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");  // after "qarn: [path]"; empty: nothing said, and opened
        const QString play = u"PLAY"_s;
        QTest::newRow("opened") << u"Dune"_s << QString() << u"share/Film 1.mkv"_s << play << 0 << QString();
        QTest::newRow("opened, a relative name") << u"Dune"_s << u"."_s << u"Film 1.mkv"_s << play << 0 << QString();
        QTest::newRow("opened, the working directory")
            << u"Dune"_s << u"Album"_s << u"."_s << play << 0 << QString();
        QTest::newRow("nothing at the path")
            << u"Dune"_s << QString() << u"share/gone.mkv"_s << play << 1 << u" does not exist; nothing is sent"_s;
        QTest::newRow("a share not mounted here")
            << u"Dune"_s << QString() << u"//nowhere/x/film.mkv"_s << play << 1
            << u" is on a network share that is not mounted here; nothing is sent"_s;
        QTest::newRow("not PLAY") << u"Dune"_s << QString() << u"share/Film 1.mkv"_s << u"play"_s << 2
                                  << u" is not opened: the second argument must be PLAY"_s;
        QTest::newRow("on no share") << u"Dune"_s << QString() << u"local/Film 1.mkv"_s << play << 3
                                     << u" is on no network share, so no player can open it; nothing is sent"_s;
        QTest::newRow("folder without media")
            << u"Dune"_s << QString() << u"share/Docs"_s << play << 4
            << u" holds no media files, or its playlist could not be written; nothing is sent"_s;
        // "none" writes an Active_Player with no address in brackets.
        QTest::newRow("no player set") << u"none"_s << QString() << u"share/Film 1.mkv"_s << play << 5
                                       << u" is not opened: no player is set (choose one in the window)"_s;
        // The Disc folder holds a VIDEO_TS folder, which the Zidoo row expects the active player
        // to refuse.
        QTest::newRow("a DVD folder on a Zidoo")
            << u"Zidoo"_s << QString() << u"share/Disc"_s << play << 5
            << u" is of a kind the active player cannot open; nothing is sent"_s;
    }
    void windowlessSaysWhyNothingOpened() {
        QFETCH(QString, player);
        QFETCH(QString, from);
        QFETCH(QString, path);
        QFETCH(QString, verb);
        QFETCH(int, status);
        QFETCH(QString, said);
        emulator::PlayerEmulator device(player == u"Zidoo"_s ? emulator::Family::Zidoo : emulator::Family::Dune);
        QVERIFY(device.listen());
        // For "none" the entry is the bare word Dune; otherwise the family name and the emulator
        // address, as in the other tests.
        const QString entry = player == u"none"_s ? u"Dune"_s
                                                  : player + u" [127.0.0.1:"_s + QString::number(device.port()) + u']';
        writeIni(u"[Players]\nActive_Player="_s + entry + u"\n[Settings]\nShow_Control=Off\n"_s);
        const QString share = QFileInfo(sharedFilm()).path();
        const QString local = m_dir->filePath(u"local"_s);
        // A folder with only a text file, a disc folder, a music folder and a film outside the
        // share, all inside the test folder.
        const QStringList files{share + u"/Docs/notes.txt"_s, share + u"/Disc/VIDEO_TS/VTS_01_1.VOB"_s,
                                share + u"/Album/01.mp3"_s, local + u"/Film 1.mkv"_s};
        for (const QString& file : files) {
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        QString given = path;
        // "share" and "local" are both five letters, so sliced(5) keeps the leading slash:
        // "share/Film 1.mkv" becomes <share>/Film 1.mkv and "local/Film 1.mkv" becomes
        // <local>/Film 1.mkv; other paths, such as //nowhere/x/film.mkv, "." or a bare name, are
        // passed as given.
        if (path.startsWith(u"share/"_s)) {
            given = share + path.sliced(5);
        } else if (path.startsWith(u"local/"_s)) {
            given = local + path.sliced(5);
        }
        // A null "from" keeps the test's working directory; "." gives the share folder itself and
        // "Album" the share's Album folder, after cleanPath.
        if (!from.isNull()) {
            m_workingDir = QDir::cleanPath(share + u'/' + from);
        }
        m_readErrors = true;
        QProcess* process = start({given, verb});
        QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 40000);
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), status);
        // The message must name the absolute, cleaned path: from "Album" with "." gives
        // <share>/Album, and from "." with "Film 1.mkv" gives <share>/Film 1.mkv.
        const QString full = from.isNull() ? given : QDir::cleanPath(m_workingDir + u'/' + given);
        if (said.isEmpty()) {
            QCOMPARE(process->readAllStandardError(), QByteArray());
            // Success means no stderr output and exactly one request to the player.
            QCOMPARE(device.requestLines().size(), 1);
            // Opening a folder sends the playlist QARN.pls written in it; the film rows send the
            // film itself.
            QVERIFY(device.requestLines().first().contains(from == u"Album"_s ? "/Album/QARN.pls" : "/Film%201.mkv"));
        } else {
            QCOMPARE(QString::fromUtf8(process->readAllStandardError()), u"qarn: ["_s + full + u']' + said + u'\n');
            // On any refusal nothing at all reaches the player.
            QCOMPARE(device.requestLines(), QList<QByteArray>());
        }
    }

    // The file manager's user sees no terminal: where the session bus has a
    // notification service, the reason comes as a notice too (its text
    // escaped where the service reads markup).
    void noticeSaysWhyNothingOpened_data() {
        QTest::addColumn<bool>("markup");
        QTest::newRow("plain text") << false;
        QTest::newRow("service reads markup") << true;
    }
    // Runs a private session bus with the fake service under the well-known notifications name,
    // then a window-less start on a missing file; without dbus-daemon the test is skipped.
    void noticeSaysWhyNothingOpened() {
        QFETCH(bool, markup);
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        if (daemon.isEmpty()) {
            QSKIP("dbus-daemon is not installed");
        }
        // The daemon prints its address on the first line of its output once ready;
        // waitForReadyRead waits for that line.
        QProcess bus;
        bus.start(daemon, {u"--session"_s, u"--nofork"_s, u"--print-address"_s,
                           u"--address=unix:path="_s + m_dir->filePath(u"bus"_s)});
        QVERIFY(bus.waitForReadyRead(10000));
        // Stops the daemon on every way out of the test.
        const auto stopBus = qScopeGuard([&bus]() {
            bus.terminate();
            bus.waitForFinished(5000);
        });
        const QString address = QString::fromUtf8(bus.readLine().trimmed());
        FakeNotifications service;
        service.markup = markup;
        {
            // A named connection stays registered after this handle goes out of scope, so the
            // service keeps answering until disconnectFromBus below.
            QDBusConnection connection = QDBusConnection::connectToBus(address, u"notices"_s);
            QVERIFY(connection.isConnected());
            QVERIFY(connection.registerObject(u"/org/freedesktop/Notifications"_s, &service,
                                              QDBusConnection::ExportAllSlots));
            QVERIFY(connection.registerService(u"org.freedesktop.Notifications"_s));
        }
        // Declared after stopBus, so it runs first: the connection closes before the daemon stops.
        const auto disconnect = qScopeGuard([]() { QDBusConnection::disconnectFromBus(u"notices"_s); });

        writeIni(u"[Players]\nActive_Player=Dune\n[Settings]\nShow_Control=Off\n"_s);
        // The name holds &, < and >, which escaping changes, and the file is never created, so the
        // program must report status 1.
        const QString gone = QFileInfo(sharedFilm()).path() + u"/Tom & Jerry <1>.mkv"_s;
        // Replaces the default address that leads nowhere with the private daemon.
        m_env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
        m_readErrors = true;
        QProcess* process = start({gone, u"PLAY"_s});
        QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 40000);
        QCOMPARE(process->exitCode(), 1);
        const QString text = u'[' + gone + u"] does not exist; nothing is sent"_s;
        QCOMPARE(QString::fromUtf8(process->readAllStandardError()), u"qarn: "_s + text + u'\n');
        // Exactly one notice, with a fixed summary and the stderr reason as body, HTML-escaped
        // only when the service claimed markup.
        QCOMPARE(service.notices,
                 QStringList{u"QARN: nothing opened\n"_s + (markup ? text.toHtmlEscaped() : text)});
    }

    // A row gives whether an instance runs already, the Show_Control setting and the arguments,
    // and expects either a window or a window-less end with the given status.
    void roads_data() {
        QTest::addColumn<bool>("anotherInstance");
        QTest::addColumn<QString>("showControl");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("window");
        QTest::addColumn<int>("status");  // of a window-less road: nothing at the path, not PLAY
        const QStringList path{u"/srv/media/film.mkv"_s, u"PLAY"_s};
        QTest::newRow("first, Show_Control On, path: window") << false << u"On"_s << path << true << 0;
        QTest::newRow("first, Show_Control Off, no path: window") << false << u"Off"_s << QStringList() << true << 0;
        // With Show_Control Off a first start with a path takes the window-less road; the status
        // column takes the path to hold nothing, giving 1.
        QTest::newRow("first, Show_Control Off, path: no window") << false << u"Off"_s << path << false << 1;
        // Qt's own options are not taken for a path, so the window still comes up.
        QTest::newRow("first, Show_Control Off, Qt's own options: window")
            << false << u"Off"_s << QStringList{u"-style"_s, u"fusion"_s, u"--platform=offscreen"_s} << true << 0;
        QTest::newRow("second, path: no window") << true << u"On"_s << path << false << 1;
        // mid(0, 1) keeps only the path, without PLAY, giving status 2.
        QTest::newRow("second, path without PLAY: no window") << true << u"On"_s << path.mid(0, 1) << false << 2;
    }
    void roads() {
        QFETCH(bool, anotherInstance);
        QFETCH(QString, showControl);
        QFETCH(QStringList, args);
        QFETCH(bool, window);
        QFETCH(int, status);
        writeIni(u"[Settings]\nShow_Control="_s + showControl + u'\n');
        if (anotherInstance) {
            // The first instance must be up before the row's own start.
            QVERIFY(startWindow());
        }
        const QByteArray before = readIni();
        if (window) {
            // A window row only checks that the program reaches its window.
            QVERIFY(startWindow(args));
            return;
        }
        QProcess* process = start(args);
        QVERIFY(process->waitForFinished(20000));
        QCOMPARE(process->exitCode(), status);
        QCOMPARE(readIni(), before);  // the window-less road writes no settings
    }
};

// The test itself needs no GUI; the program under test runs offscreen in its own processes.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
