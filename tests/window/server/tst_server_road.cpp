// The built-in server and the status push end to end: the real main window
// with emulated players on 127.0.0.1, commands posted through a socket, and a
// recording stand-in for the companion program on 127.0.0.1.

#include "../player_requests.h"
#include "../window_fixture.h"
#include "answer_reader.h"
#include "command_server.h"
#include "dune_device.h"
#include "helpers.h"
#include "key_value.h"
#include "main_control.h"
#include "media_open.h"
#include "module_trace.h"
#include "network_host.h"
#include "pad_button.h"
#include "player_emulator.h"
#include "process_table.h"
#include "request_limits.h"
#include "server_client.h"
#include "server_limits.h"
#include "settings_tab.h"
#include "share_path.h"
#include "status_push.h"
#include "stuck_listing.h"
#include "switch_button.h"
#include "transport.h"
#include "url_codec.h"
#include "window_commands.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>


using namespace Qt::StringLiterals;
using emulator::Family;
using emulator::PlayerEmulator;
using fixture::child;
using fixture::requests;
using fixture::requestsOnceQuiet;
using serverfixture::exchange;
using serverfixture::postText;

namespace {

constexpr int kWait = 20000;

const QByteArray kPlay = "ir_code=B748BF00";
const QByteArray kStop = "ir_code=E619BF00";
const QByteArray kVolumeUp = "ir_code=AD52BF00";

class LoopbackHost final : public platform::NetworkHost {
public:
    QString localIPv4() const override { return u"127.0.0.1"_s; }
    QString lookupIPv4(const QString& name) const override { return name; }
};

class FakeProcesses final : public platform::ProcessTable {
public:
    explicit FakeProcesses(QList<QStringList> processes) : m_processes(std::move(processes)) {}
    QList<QStringList> snapshot() const override { return m_processes; }

private:
    QList<QStringList> m_processes;
};

void useProcesses(const QStringList& names) {
    QList<QStringList> table;
    for (const QString& name : names) {
        table << QStringList{name};
    }
    platform::setProcessTable(std::make_unique<FakeProcesses>(table));
}

QByteArray command(const QString& elements) { return postText("TEXT", Url_Encode(elements).toLatin1()); }

// The share //127.0.0.1/media mounted on a folder of the test.
class MountedShare final : public platform::SharePaths {
public:
    explicit MountedShare(const QString& folder)
        : m_table("//127.0.0.1/media " + QFile::encodeName(folder) + " cifs rw 0 0\n") {}
    QString networkPath(const QString& path) const override { return platform::mapToNetworkPath(path, m_table); }
    QString localPath(const QString& networkPath) const override {
        return platform::mapToLocalPath(networkPath, m_table, {}, {});
    }

private:
    QByteArray m_table;
};

// Makes `relative` below `root`, folders on the way included.
bool makeFile(const QString& root, const QString& relative) {
    const QString path = root + u'/' + relative;
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly);
}

QList<QByteArray> mediaOpens(const PlayerEmulator& player) {
    QList<QByteArray> found;
    for (const QByteArray& line : player.requestLines()) {
        if (line.contains("media_url=")) {
            found << line;
        }
    }
    return found;
}

}  // namespace

class TestServerRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::optional<fixture::ScopedWindowTimings> m_timings;
    std::unique_ptr<PlayerEmulator> m_dune;
    std::unique_ptr<PlayerEmulator> m_zidoo;
    std::unique_ptr<PlayerEmulator> m_companion;
    std::unique_ptr<TF_Main_Control> m_window;
    QString m_ini;
    qint64 m_now = 1000000;
    TRequestLimits m_requestLimits;
    TServerLimits m_serverLimits;
    QStringList m_log;

    QString duneEntry() const { return u"Dune HD Pro ["_s + m_dune->hostAndPort() + u']'; }
    QString zidooEntry() const { return u"Zidoo Z9X ["_s + m_zidoo->hostAndPort() + u']'; }
    quint16 port() const { return m_window->commandServer()->serverPort(); }
    QTimer* pushTimer() const { return m_window->statusPush()->timer(); }

    // Starts the window with the emulated players; the server comes up on a
    // free port of 127.0.0.1 on the server timer's turn after the window shows.
    void start(const QString& active, const QString& extra = {}) {
        showWindow(active, extra);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>(m_window.get(), u"T_Server"_s)->isActive(), kWait);
        QVERIFY(m_window->commandServer()->isListening());
    }
    // Shows the window with the log captured from the server timer on: the
    // timer is started again once the capture is in place.
    void showWindow(const QString& active, const QString& extra = {}) {
        fixture::writeFile(m_ini, (u"[Players]\nPlayers="_s + duneEntry() + u'|' + zidooEntry() +
                                   u"\nActive_Player="_s + active + u'\n' + extra)
                                      .toUtf8());
        m_window = fixture::startWindow(m_ini);
        auto* timer = child<QTimer>(m_window.get(), u"T_Server"_s);
        QVERIFY(timer->isActive());
        timer->stop();
        captureLog();
        timer->start();
    }
    void captureLog() {
        Reset_Module_Count();
        Set_Log_Sink([this](const QString& line) { m_log << line; });
    }
    void duneIsPlaying(const QString& url) {
        m_dune->device().setClock([this]() { return m_now; });
        m_dune->dune().startPlayback(url, 120);
        m_now += 30000;
    }
    QString duneStatusAnswer() {
        return QString::fromUtf8(m_dune->device().answer("GET", "/cgi-bin/do?cmd=status", {}).body);
    }
    // The player stops answering: only the answers a test hands in count.
    void silencePlayer() {
        emulator::Fault fault;
        fault.kind = emulator::Fault::NoAnswer;
        m_dune->setFault(fault);
    }
    void answer(const QString& text) {
        m_window->answers()->LoadMemo(u"http://"_s + m_dune->hostAndPort(), u"/cgi-bin/do?cmd=status"_s, text);
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        // The server starts 50 ms after the showing; the status push keeps
        // its 50 ms, which the burst test measures.
        m_timings.emplace(fixture::shortWindowTimings());
        // The Joystick switch is set after the server start, whether or not a
        // pad is plugged in here; a stand-in pad keeps it on to be seen.
        fixture::usePluggedJoystick();
        m_ini = fixture::placeProgram(*m_home, u"someone"_s);
        m_requestLimits = requestLimits();
        TRequestLimits shortLimits = m_requestLimits;
        shortLimits.commandTimeoutMs = 500;  // a silenced player's polls end soon
        setRequestLimits(shortLimits);
        m_serverLimits = serverLimits();
        m_log.clear();
        platform::setNetworkHost(std::make_unique<LoopbackHost>());
        useProcesses({u"init"_s, u"bash"_s});
        m_dune = std::make_unique<PlayerEmulator>(Family::Dune);
        m_zidoo = std::make_unique<PlayerEmulator>(Family::Zidoo);
        m_companion = std::make_unique<PlayerEmulator>(Family::Dune);
        for (PlayerEmulator* player : {m_dune.get(), m_zidoo.get(), m_companion.get()}) {
            QVERIFY2(player->listen(), qPrintable(player->errorString()));
        }
        emulator::CannedAnswer ok;
        ok.body = "Ok";
        m_companion->setCannedAnswer(ok);
        TServerLimits limits = m_serverLimits;
        limits.port = 0;
        limits.companionPort = m_companion->port();
        setServerLimits(limits);
    }
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        platform::setJoystickFactory({});
        Set_Log_Sink({});
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        setRequestLimits(m_requestLimits);
        setServerLimits(m_serverLimits);
        m_dune.reset();
        m_zidoo.reset();
        m_companion.reset();
        m_home.reset();
        m_timings.reset();
    }

    // The server starts on the local address once the window shows, and the
    // Joystick switch follows its setting after that.
    void startsOnTheLocalAddress() {
        start(duneEntry(), u"[Joystick]\nJoystick=On\n"_s);
        QCOMPARE(Main_Settings.s_Ip_Local, u"127.0.0.1"_s);
        QCOMPARE(m_window->commandServer()->serverAddress().toString(), u"127.0.0.1"_s);
        QVERIFY(m_window->settingsTab()->scGPS_Joystick->isChecked());
        QVERIFY(m_log.contains(u"Timer: Started: 127.0.0.1:"_s + QString::number(port())));
        const quint16 used = port();
        // Closing the window stops the server.
        fixture::closeWindow(m_window);
        const auto refused = exchange(used, "GET /?CHROME HTTP/1.1\r\n\r\n");
        QVERIFY(refused->received.isEmpty());
    }

    // A port in use: the two failure lines, no retry, the joystick all the same.
    void portInUse() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        TServerLimits limits = serverLimits();
        limits.port = holder.serverPort();
        setServerLimits(limits);
        showWindow(duneEntry(), u"[Joystick]\nJoystick=On\n"_s);
        auto* timer = child<QTimer>(m_window.get(), u"T_Server"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->settingsTab()->scGPS_Joystick->isChecked(), kWait);
        QVERIFY(!timer->isActive());
        QVERIFY(!m_window->commandServer()->isListening());
        const qsizetype at = m_log.indexOf(QRegularExpression(u"^Error: \\[1739\\] \\[.+\\]$"_s));
        QVERIFY2(at >= 0, qPrintable(m_log.join(u'\n')));
        QCOMPARE(m_log.value(at + 1), u"Unknown error encountered"_s);
        QVERIFY(m_log.filter(u"Timer: Started"_s).isEmpty());
    }

    // "PLAY" with a share path opens it through the media open, with the
    // request set up in the settings as a command line would.
    void playWithSharePath() {
        start(zidooEntry());
        QStringList opened;
        m_window->serverCommands()->setMediaPlay([&opened](const QString& path) { opened << path; });
        const auto client = exchange(port(), command(u"<action>PLAY</action><path>\\\\NAS\\Films\\a.mkv</path>"_s));
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(opened, QStringList{u"//NAS/Films/a.mkv"_s});
        QCOMPARE(Settings.n_Thread, 1);
        QCOMPARE(Settings.s_Param1, u"//NAS/Films/a.mkv"_s);
        QCOMPARE(Settings.s_Param2, u"PLAY"_s);
        QCOMPARE(Settings.n_TypePlayer, 1);
        QVERIFY(m_log.contains(u"CommandGet: Received: action [PLAY] path [//NAS/Films/a.mkv] "_s));
    }

    // "PLAY" with a path, the whole road to the player: the sender's URL
    // encoding turns its "\\" into "/", and the path opens through its
    // mount all the same; a path off a share is refused before anything is
    // listed or written, with one log line.
    void playOpensASharePathOnThePlayer_data() {
        QTest::addColumn<QString>("path");  // "<root>" holds the share folder and "victim" beside it
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<QString>("logged");
        QTest::newRow("file on the share")
            << u"\\\\127.0.0.1\\media\\Films\\a.mkv"_s
            << QByteArray("GET /cgi-bin/do?cmd=start_file_playback&media_url=smb://127.0.0.1/media/Films/a.mkv HTTP/1.1")
            << QString();
        QTest::newRow("folder on the share")
            << u"\\\\127.0.0.1\\media\\Films"_s
            << QByteArray("GET /cgi-bin/do?cmd=start_playlist_playback&media_url=smb://127.0.0.1/media/Films/QARN.pls "
                          "HTTP/1.1")
            << QString();
        QTest::newRow("folder on no share") << u"<root>/victim"_s << QByteArray()
                                            << u"] is on no network share, so no player can open it; nothing is sent"_s;
        QTest::newRow("climbing out of the share") << u"\\\\127.0.0.1\\media\\..\\victim"_s << QByteArray()
                                                   << u"] leads out of its network share; nothing is sent"_s;
    }
    void playOpensASharePathOnThePlayer() {
        QFETCH(QString, path);
        QFETCH(QByteArray, opened);
        QFETCH(QString, logged);
        QTemporaryDir root;
        QVERIFY(makeFile(root.filePath(u"share"_s), u"Films/a.mkv"_s));
        QVERIFY(makeFile(root.filePath(u"victim"_s), u"b.mp3"_s));
        std::unique_ptr<platform::SharePaths> saved =
            platform::setSharePaths(std::make_unique<MountedShare>(root.filePath(u"share"_s)));
        const auto restore = qScopeGuard([&saved]() { platform::setSharePaths(std::move(saved)); });
        path.replace(u"<root>"_s, root.path());
        start(duneEntry());
        QSignalSpy finished(m_window->mediaOpen(), &TMediaOpen::scanFinished);
        exchange(port(), command(u"<action>PLAY</action><path>"_s + path + u"</path>"_s));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(mediaOpens(*m_dune).size(), opened.isEmpty() ? 0 : 1, kWait);
        QCOMPARE(mediaOpens(*m_dune), opened.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{opened});
        QVERIFY(!QFile::exists(root.filePath(u"victim/QARN.pls"_s)));
        const QStringList refusals = m_log.filter(u"Media open: ["_s);
        if (logged.isEmpty()) {
            QCOMPARE(refusals, QStringList());
        } else {
            QCOMPARE(refusals.size(), 1);
            QVERIFY2(refusals.first().endsWith(logged), qPrintable(refusals.first()));
        }
    }

    // The window closes while a folder that the server asked for is listed
    // on a share that stopped answering: it closes without waiting for the
    // listing, and nothing the listing finds at last is written or sent.
    void closingDuringAStuckListing() {
        QTemporaryDir share;
        QVERIFY(makeFile(share.path(), u"Album/a.mp3"_s));
        std::unique_ptr<platform::SharePaths> saved =
            platform::setSharePaths(std::make_unique<MountedShare>(share.path()));
        const auto restore = qScopeGuard([&saved]() { platform::setSharePaths(std::move(saved)); });
        start(duneEntry());
        StuckListing stuck;
        m_window->mediaOpen()->setLister(stuck.lister());
        exchange(port(), command(u"<action>PLAY</action><path>\\\\127.0.0.1\\media\\Album</path>"_s));
        QVERIFY(stuck.waitEntered(kWait));
        fixture::closeWindow(m_window);
        QVERIFY(!stuck.returned());
        stuck.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(stuck.workerEnded(), kWait);
        QVERIFY(!QFile::exists(share.filePath(u"Album/QARN.pls"_s)));
        QCOMPARE(QDir(share.filePath(u"Album"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.mp3"_s});
        QCOMPARE(mediaOpens(*m_dune), QList<QByteArray>());
    }

    // "PLAY" without a path is a press of the Play button.
    void playWithoutPathPressesPlay() {
        // The pressed Play shows for one burst; the exchange may take longer
        // than the usual 150 ms to return under load, so the burst lasts here.
        TWindowTimings longBurst = fixture::shortWindowTimings();
        longBurst.keyPressOffMs = kWait;
        m_timings.reset();
        m_timings.emplace(longBurst);
        start(duneEntry());
        exchange(port(), command(u"<action>PLAY</action>"_s));
        QVERIFY(child<PadButton>(m_window.get(), u"scB_Play"_s)->isHeldDown());
        QCOMPARE(requestsOnceQuiet(*m_dune, kPlay, kWait), 1);
    }

    // Commands posted one after another act as presses of their pad buttons:
    // each one reaches the player, in order, however soon it follows another
    // command; the same command again within its burst is one press.
    void commandsInARowAllReachThePlayer_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("apartMs");
        QTest::addColumn<QByteArrayList>("sent");
        const QStringList playStopPlay{u"PLAY"_s, u"STOP"_s, u"PLAY"_s};
        QTest::newRow("PLAY, STOP, PLAY, 100 ms apart") << playStopPlay << 100 << QByteArrayList{kPlay, kStop, kPlay};
        QTest::newRow("PLAY, STOP, PLAY, at once") << playStopPlay << 0 << QByteArrayList{kPlay, kStop, kPlay};
        QTest::newRow("PLAY, PLAY, STOP, at once")
            << QStringList{u"PLAY"_s, u"PLAY"_s, u"STOP"_s} << 0 << QByteArrayList{kPlay, kStop};
    }
    void commandsInARowAllReachThePlayer() {
        QFETCH(QStringList, actions);
        QFETCH(int, apartMs);
        QFETCH(QByteArrayList, sent);
        // Bursts that last the whole test: an exchange that takes long under
        // load cannot end one early.
        TWindowTimings longBurst = fixture::shortWindowTimings();
        longBurst.keyPressOffMs = kWait;
        m_timings.reset();
        m_timings.emplace(longBurst);
        start(duneEntry());
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        m_dune->clearRequests();
        for (const QString& action : actions) {
            if (apartMs > 0 && action != actions.first()) {
                QTest::qWait(apartMs);
            }
            const auto client = exchange(port(), command(u"<action>"_s + action + u"</action>"_s));
            QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QByteArrayList keys;
        for (const QByteArray& line : m_dune->requestLines()) {
            if (line.contains("ir_code=")) {
                keys << line.mid(line.indexOf("ir_code="), 16);
            }
        }
        QCOMPARE(keys, sent);
    }

    void volume35() {
        start(duneEntry());
        exchange(port(), command(u"<action>VOLUME</action><VALUE>35</VALUE>"_s));
        QCOMPARE(requestsOnceQuiet(*m_dune, "cmd=set_playback_state&volume=35", kWait), 1);
    }

    // While another window has the focus, the volume step does nothing (also
    // after a player's answer has come in), but Stop is still sent.
    void inactiveWindow() {
        start(duneEntry());
        // Every Dune HD answer switches the keyboard actions on again, also
        // while the window is inactive: no answer may come until the volume
        // step is handled. Polls follow answers, so a poll asked after the
        // silence means that every earlier answer has been handled.
        silencePlayer();
        const int asked = m_dune->requestCount();
        QTRY_VERIFY_WITH_TIMEOUT(m_dune->requestCount() > asked, kWait);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!m_window->action(u"A_V_Up"_s)->isEnabled());
        answer(duneStatusAnswer());  // a poll's answer comes in meanwhile
        exchange(port(), command(u"<action>VOLUME-UP</action>"_s));
        m_dune->setFault({});
        exchange(port(), command(u"<action>STOP</action>"_s));
        QCOMPARE(requestsOnceQuiet(*m_dune, kStop, kWait), 1);
        QCOMPARE(requests(*m_dune, kVolumeUp), 0);
        QVERIFY(m_log.contains(u"CommandGet: Received: action [VOLUME-UP] "_s));
    }

    void randomOn() {
        start(duneEntry(), u"[Settings]\nRandom=Off\n"_s);
        SwitchButton* random = m_window->settingsTab()->scGPS_Random;
        QVERIFY(!random->isChecked());
        exchange(port(), command(u"<RANDOM>On</RANDOM>"_s));
        QVERIFY(random->isChecked());
        QCOMPARE(Settings.s_Show_Random, u"On"_s);
        QVERIFY(m_log.contains(u"CommandGet: Received: RANDOM [On] "_s));
    }

    void chromeProbe() {
        start(duneEntry());
        const auto client = exchange(port(), "GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 Ok"));
        QCOMPARE(client->body(), QByteArray("Ok./."));
        const QString rule(33, u'=');
        const qsizetype first = m_log.indexOf(rule);
        QVERIFY(first >= 0);
        QCOMPARE(m_log.mid(first, 9),
                 (QStringList{rule, u"RemoteIP: 127.0.0.1"_s, u"Command: GET"_s, u"QueryParams: CHROME"_s, u"URI: /"_s,
                              u"ResponseText: OK"_s, u"ContentText: "_s, u"ResponseText: OK"_s, rule}));
    }

    // The push after a playing Dune HD player's answer, byte for byte; the
    // companion is named in other letter case; titles stay Unicode.
    void pushBody() {
        useProcesses({u"bash"_s, u"/opt/companion/dadid.EXE"_s});
        const QString url = u"smb://nas/Movies/\u00C9t\u00E9 \u0424\u0438\u043B\u044C\u043C.mkv"_s;
        duneIsPlaying(url);
        start(duneEntry());
        QTRY_VERIFY_WITH_TIMEOUT(m_companion->requestCount() >= 1, kWait);
        const emulator::RecordedRequest push = m_companion->requests().first();
        QCOMPARE(push.requestLine, QByteArray("POST /?TEXT HTTP/1.1"));
        QCOMPARE(push.header("Content-Type"), QByteArray("application/text; charset=utf-8"));
        const QString body = u"<action>STATUS_QARN</action><path>"_s + url + u"</path><player>"_s + duneEntry() +
                             u"</player><player_state>playing</player_state><type_player>0</type_player>"
                             u"<volume>50</volume><style>Smokey Quartz Kamri</style>"_s;
        QCOMPARE(push.body, Url_Encode(body).toLatin1());
        QCOMPARE(QUrl::fromPercentEncoding(push.body), body);
        QVERIFY(m_log.contains(u"Url: [http://127.0.0.1:"_s + QString::number(m_companion->port()) + u"/?TEXT]"_s));
    }

    // Three answers within 40 ms give one push, 50 ms after the third; an
    // answer whose handling fails gives none.
    void burstGivesOnePush() {
        useProcesses({u"DADID"_s});
        duneIsPlaying(u"smb://nas/a.mkv"_s);
        start(duneEntry());
        silencePlayer();
        QTRY_VERIFY_WITH_TIMEOUT(!pushTimer()->isActive() && pendingRequestCount() > 0, kWait);
        const QString good = duneStatusAnswer();
        // The first poll's push, if any, has landed before the count starts.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_log.filter(u"Url: [http://127.0.0.1:"_s + QString::number(m_companion->port())).size(),
            m_companion->requestCount(), kWait);
        const int before = m_companion->requestCount();

        answer(
            u"<param name=\"player_state\" value=\"file_playback\"/>"
            u"<param name=\"playback_position\" value=\"12.5\"/>"_s);
        QVERIFY(m_log.contains(u"Error: [5035] "_s));
        QVERIFY(!pushTimer()->isActive());

        // Handling an answer lets events through, so a machine that stalls
        // for the timer's 50 ms between two answers lets it run out in the
        // middle. Each run-out is a push of its own; counted, the burst ends
        // in exactly one push more, however slow the machine.
        int runOuts = 0;
        const QMetaObject::Connection counting =
            connect(pushTimer(), &QTimer::timeout, this, [&runOuts]() { ++runOuts; });
        answer(good);
        answer(good);
        const qint64 thirdNs = steadyNow();  // the third answer restarts the timer after this
        answer(good);
        const int pushes = runOuts + 1;
        disconnect(counting);
        QTRY_COMPARE_WITH_TIMEOUT(m_companion->requestCount(), before + pushes, kWait);
        QTRY_VERIFY(!pushTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_log.filter(u"/?TEXT]"_s).size() == before + pushes, kWait);
        QCOMPARE(m_companion->requestCount(), before + pushes);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY(m_companion->requests().last().receivedNs - thirdNs >= 47'000'000);
    }

    // Without the companion nothing is sent and nothing is logged.
    void noCompanionNoPush() {
        start(duneEntry());
        silencePlayer();
        answer(duneStatusAnswer());
        QVERIFY(pushTimer()->isActive());
        QTRY_VERIFY(!pushTimer()->isActive());
        QVERIFY(m_log.filter(u"/?TEXT]"_s).isEmpty());
        QCOMPARE(m_companion->requestCount(), 0);
    }

    // A push that fails is logged, but the activity icon keeps speaking of
    // the player.
    void failedPushLeavesTheIconAlone() {
        useProcesses({u"DADID.exe"_s});
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        TServerLimits limits = serverLimits();
        limits.companionPort = closed.serverPort();
        closed.close();
        setServerLimits(limits);
        start(duneEntry());
        QTRY_VERIFY_WITH_TIMEOUT(!m_log.filter(u"Error: [5008] [http://127.0.0.1:"_s).isEmpty(), kWait);
        // A poll that timed out on a loaded machine may have left "5010".
        QVERIFY(Main_Settings.s_Error_HTTP != u"5008"_s);
    }

    // The companion check: the executable's name, bare or with its path,
    // with or without ".exe", letter case ignored.
    void companionCheck_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("running");
        QTest::newRow("windows name") << u"DADID.exe"_s << true;
        QTest::newRow("other case") << u"dAdId.EXE"_s << true;
        QTest::newRow("bare") << u"DADID"_s << true;
        QTest::newRow("with a path") << u"/usr/local/bin/dadid"_s << true;
        QTest::newRow("windows path") << u"C:\\Tools\\DADID.exe"_s << true;
        QTest::newRow("longer name") << u"DADID2"_s << false;
        QTest::newRow("prefix") << u"xDADID.exe"_s << false;
    }
    void companionCheck() {
        QFETCH(QString, name);
        QFETCH(bool, running);
        useProcesses({u"bash"_s, name});
        QCOMPARE(Is_Companion_Running(), running);
    }

private:
    static qint64 steadyNow() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

QTEST_MAIN(TestServerRoad)
#include "tst_server_road.moc"
