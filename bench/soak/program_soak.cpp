// The soak run of the built program: qarn runs as its own process (offscreen,
// its local address forced to 127.0.0.1, so its built-in server listens on
// 127.0.0.1:3210), with a throw-away settings file that lists three emulated
// players (Dune HD, Zappiti, and the active one, a flaky Zidoo) and the
// companion stand-in DADID, which hears the status push after every answer
// the program handled. A script sends commands to the server (pad keys,
// volume, the Random switch, opening a media folder); polling runs all the
// time. Memory and descriptors are those of the qarn process.

#include "program_soak.h"

#include "bench_clock.h"
#include "event_loop.h"
#include "player_emulator.h"
#include "soak_players.h"
#include "threaded_emulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Bounds on growth of the qarn process between the sample after the warm-up
// and the end. Memory: the program keeps nothing per request once it is
// answered, so a steady run stays flat; what may still move is allocator
// slack and offscreen glyph caches, measured well below 1 MB. The default script makes about three requests a
// second (server commands, the polls and opens they cause), some 1800 in ten
// minutes: a reply object, answer buffer or connection kept per request
// (10 kB and more each) passes 8 MiB within the default run.
constexpr long kMaxRssGrowthKb = 8 * 1024;
// Descriptors: the end is sampled after the requests in flight have ended
// (the flaky player's late answers included), and no connection outlives
// its request; a socket or file left open per request or command passes 12
// at once.
constexpr int kMaxFdGrowth = 12;

constexpr quint16 kServerPort = 3210;
constexpr quint16 kCompanionPort = 3220;
// The flaky player answers late by 6 s; the program gives up after 5 s.
constexpr int kQuietMs = 8000;

const char* const kDefaultScript = R"(<action>PLAY</action>
<action>PAUSE</action>
<action>VOLUME-UP</action>
<action>FWD</action>
wait 1500
<action>VOLUME</action><VALUE>35</VALUE>
<action>REW</action>
<action>STOP</action>
<RANDOM>On</RANDOM>
<action>PLAY</action><path>{media}/Music/Morning Album</path>
wait 2500
<action>VOLUME-DOWN</action>
<action>RECORD</action>
<RANDOM>Off</RANDOM>
<action>PLAY</action><path>{media}/Films/Big Buck Bunny.mkv</path>
wait 3000
<action>NO-SUCH-ACTION</action>
%zz<action>PAUSE
<action>PLAY</action>
)";

struct Sample {
    long rssKb = -1;
    int fds = -1;
};

Sample sampleOf(qint64 pid) {
    Sample sample;
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                sample.rssKb = line.simplified().split(' ').value(1).toLong();
            }
        }
    }
    sample.fds = int(QDir(u"/proc/%1/fd"_s.arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return sample;
}

// One request to the program's server, as another program on the network
// would send it; the kind of its outcome ("200", "status 4xx", "no answer" ...).
QString post(const QByteArray& query, const QByteArray& body) {
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, kServerPort);
    if (!socket.waitForConnected(3000)) {
        return u"connection refused"_s;
    }
    socket.write("POST /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1:3210\r\nContent-Type: application/text\r\n" +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray answer;
    const qint64 until = steadyNs() + qint64(5000) * 1000000;
    while (!answer.contains("\r\n\r\n") && steadyNs() < until) {
        if (!socket.waitForReadyRead(200) && socket.state() != QAbstractSocket::ConnectedState) {
            break;
        }
        answer += socket.readAll();
    }
    if (answer.isEmpty()) {
        return socket.state() == QAbstractSocket::ConnectedState ? u"no answer in 5 s"_s : u"closed unanswered"_s;
    }
    const QByteArray status = answer.mid(9, 3);
    return status == "200" ? u"200"_s : u"status "_s + QString::fromLatin1(status);
}

void fail(const char* message) { std::fprintf(stderr, "bench_soak: %s\n", message); }

bool waitForText(QProcess& process, const QByteArray& text, int ms, QByteArray* seen) {
    const qint64 until = steadyNs() + qint64(ms) * 1000000;
    while (!seen->contains(text)) {
        if (steadyNs() > until || process.state() == QProcess::NotRunning) {
            return false;
        }
        process.waitForReadyRead(50);
        *seen += process.readAllStandardError();
    }
    return true;
}

void makeMediaFolder(const QString& media) {
    QDir().mkpath(media + u"/Music/Morning Album"_s);
    QDir().mkpath(media + u"/Films"_s);
    for (const QString& name : {u"Music/Morning Album/01 Sunrise.mp3"_s, u"Music/Morning Album/02 Coffee.flac"_s,
                                u"Music/Morning Album/03 Walk.ogg"_s, u"Films/Big Buck Bunny.mkv"_s}) {
        QFile file(media + u'/' + name);
        file.open(QIODevice::WriteOnly);
    }
}

}  // namespace

int runProgramSoak(const ProgramSoakOptions& options) {
    const QStringList script =
        scriptSteps(options.script.isEmpty() ? QString::fromUtf8(kDefaultScript) : options.script);
    if (script.isEmpty() || !QFile::exists(options.qarn) || !QFile::exists(options.dadid)) {
        fail("give a non-empty script and the paths of the built qarn and DADID");
        return 2;
    }

    SoakPlayers players;
    if (!players.areListening()) {
        fail("an emulator cannot listen on 127.0.0.1");
        return 1;
    }

    // A folder of its own: the program's copy with its settings file beside
    // it, its home, runtime and configuration folders, and a media folder
    // named as the file manager names a mounted share.
    QTemporaryDir dir;
    const QString exe = dir.filePath(u"qarn"_s);
    if (!QFile::copy(options.qarn, exe)) {
        fail("cannot copy qarn");
        return 1;
    }
    const QString zidooEntry = u"Zidoo Z9X ["_s + players.zidoo().hostAndPort() + u']';
    {
        QFile ini(dir.filePath(u"qarn.ini"_s));
        ini.open(QIODevice::WriteOnly);
        ini.write((u"[Players]\nPlayers=Dune HD Pro 4K II ["_s + players.dune().hostAndPort() + u"]|Zappiti ["_s +
                   players.zappiti().hostAndPort() + u"]|"_s + zidooEntry + u"|\nActive_Player="_s + zidooEntry + u'\n')
                      .toUtf8());
    }
    const QString media = dir.filePath(u"gvfs/smb-share:server=127.0.0.1,share=media"_s);
    makeMediaFolder(media);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& folder : {u"home"_s, u"run"_s, u"config"_s, u"data"_s}) {
        QDir().mkpath(dir.filePath(folder));
    }
    QFile::setPermissions(dir.filePath(u"run"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(u"HOME"_s, dir.filePath(u"home"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"run"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    env.insert(u"QARN_TEST_LOCAL_IP"_s, u"127.0.0.1"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // The "gvfs" folder counts as the GVFS mount of the media share.
    {
        QFile mounts(dir.filePath(u"mounts"_s));
        mounts.open(QIODevice::WriteOnly);
        mounts.write("gvfsd-fuse " + QFile::encodeName(dir.filePath(u"gvfs"_s)) +
                     " fuse.gvfsd-fuse rw,nosuid,nodev,relatime,user_id=0,group_id=0 0 0\n");
        env.insert(u"QARN_TEST_MOUNTS"_s, mounts.fileName());
    }

    QProcess dadid;
    dadid.setProcessEnvironment(env);
    // Every push is counted, also one like the push before.
    dadid.start(options.dadid,
                {u"--every-push"_s, u"--listen"_s, u"127.0.0.1:"_s + QString::number(kCompanionPort)});
    QByteArray dadidErr;
    if (!dadid.waitForStarted(5000) || !waitForText(dadid, "listening on", 10000, &dadidErr)) {
        fail("the companion stand-in did not start (is port 3220 free?)");
        return 1;
    }

    QProcess qarn;
    qarn.setProcessEnvironment(env);
    qarn.setWorkingDirectory(dir.path());
    qarn.setStandardOutputFile(dir.filePath(u"qarn.out"_s));
    qarn.setStandardErrorFile(dir.filePath(u"qarn.err"_s));
    qarn.start(exe, {});
    if (!qarn.waitForStarted(5000)) {
        fail("qarn did not start");
        return 1;
    }
    const qint64 pid = qarn.processId();
    QString probe;
    for (int i = 0; i < 300 && probe != u"200" && qarn.state() == QProcess::Running; ++i) {
        probe = post("CHROME", {});
        if (probe != u"200") {
            runFor(100);
        }
    }
    if (probe != u"200") {
        fail("qarn's server did not answer on 127.0.0.1:3210");
        qarn.kill();
        qarn.waitForFinished();
        return 1;
    }

    // Pushes the companion heard: one per answer the program handled.
    int pushes = 0;
    QString lastState;
    QByteArray dadidOut;
    const auto readPushes = [&]() {
        dadidOut += dadid.readAllStandardOutput();
        dadid.readAllStandardError();
        qsizetype end;
        while ((end = dadidOut.indexOf('\n')) >= 0) {
            const QByteArray line = dadidOut.first(end);
            dadidOut.remove(0, end + 1);
            if (line.startsWith("DADID: POST")) {
                ++pushes;
            } else if (line.startsWith("  player_state = ")) {
                lastState = QString::fromUtf8(line.sliced(17));
            }
        }
    };

    QMap<QString, int> outcomes;
    qint64 commands = 0;
    bool crashed = false;
    const auto runScript = [&](qint64 untilNs) {
        for (qsizetype i = 0; steadyNs() < untilNs; ++i) {
            if (qarn.state() != QProcess::Running) {
                crashed = true;
                return;
            }
            const QString& line = script[i % script.size()];
            if (line.startsWith(u"wait "_s)) {
                runFor(line.sliced(5).toInt());
                continue;
            }
            const QString body = QString(line).replace(u"{media}"_s, media);
            ++outcomes[post("TEXT", QUrl::toPercentEncoding(body, "/"))];
            ++commands;
            if (i % 50 == 0) {
                players.clearRecordings();
            }
            readPushes();
            runFor(options.stepMs);
        }
    };

    const int warmUpMs = std::max(10000, options.seconds * 100);
    runScript(steadyNs() + qint64(warmUpMs) * 1000000);
    const Sample start = sampleOf(pid);
    const QMap<QString, int> requestsAtStart = players.requests();
    const int pushesAtStart = pushes;
    std::printf("soak: qarn (pid %lld), %d s after a %d s warm-up; resident %ld kB, %d descriptors open\n",
                static_cast<long long>(pid), options.seconds, warmUpMs / 1000, start.rssKb, start.fds);
    std::fflush(stdout);

    runScript(steadyNs() + qint64(options.seconds) * 1000000000);

    // Polling still answers: a new push (sent only after an answer was
    // handled) within 20 s of the last command.
    bool pollingAtEnd = false;
    double pollAnswerMs = 0;
    if (!crashed) {
        readPushes();
        const int before = pushes;
        const qint64 asked = steadyNs();
        while (!pollingAtEnd && steadyNs() - asked < qint64(20000) * 1000000 && qarn.state() == QProcess::Running) {
            runFor(50);
            readPushes();
            pollingAtEnd = pushes > before;
        }
        pollAnswerMs = double(steadyNs() - asked) / 1e6;
        // The requests in flight end (the late answers too) before the last sample.
        runFor(kQuietMs);
        readPushes();
    }
    const Sample end = sampleOf(pid);
    crashed = crashed || qarn.state() != QProcess::Running;

    std::printf("soak: %lld server commands sent; their answers, per kind (whole run):\n", commands);
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        std::printf("  %-20s %8d\n", qPrintable(it.key()), it.value());
    }
    players.printCounts(requestsAtStart, 20);
    std::printf("soak: status pushes heard: %d during the run (%d with the warm-up), last player state \"%s\"\n",
                pushes - pushesAtStart, pushes, qPrintable(lastState));

    // Ends the program the way a session's end does: it saves and exits.
    int exitCode = -1;
    if (!crashed) {
        qarn.terminate();
        if (qarn.waitForFinished(20000)) {
            exitCode = qarn.exitStatus() == QProcess::NormalExit ? qarn.exitCode() : -1;
        } else {
            qarn.kill();
            qarn.waitForFinished();
        }
    }
    dadid.terminate();
    if (!dadid.waitForFinished(5000)) {
        dadid.kill();
        dadid.waitForFinished();
    }
    const long rssGrowth = end.rssKb - start.rssKb;
    const int fdGrowth = end.fds - start.fds;
    std::printf("soak: qarn resident memory %ld kB -> %ld kB (%+ld kB, bound %+ld kB)\n", start.rssKb, end.rssKb,
                rssGrowth, kMaxRssGrowthKb);
    std::printf("soak: qarn open descriptors %d -> %d (%+d, bound %+d)\n", start.fds, end.fds, fdGrowth, kMaxFdGrowth);
    std::printf("soak: polling at the end: %s (%.0f ms)\n", pollingAtEnd ? "answered" : "NOT ANSWERED", pollAnswerMs);
    std::printf("soak: qarn %s\n", crashed         ? "ENDED DURING THE RUN"
                                   : exitCode == 0 ? "ended normally when asked"
                                                   : "did NOT end normally when asked");
    const bool ok = !crashed && exitCode == 0 && pollingAtEnd && start.rssKb > 0 && end.rssKb > 0 &&
                    rssGrowth <= kMaxRssGrowthKb && fdGrowth <= kMaxFdGrowth;
    if (!ok) {
        std::printf("soak: qarn's output is in %s (kept)\n", qPrintable(dir.path()));
        dir.setAutoRemove(false);
    }
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
