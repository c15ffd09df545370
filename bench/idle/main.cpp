// Idle cost of qarn: the built program polls one emulated Dune HD player
// (playing a film, so it is polled every 2 s) for 60 s; its CPU time and
// memory are read from /proc. qarn runs offscreen (or, with --real-window,
// on the display of $DISPLAY) from a throw-away folder with its own settings
// file; the emulator is the player-emulator program. In the same run a
// minimal Python poller (bench/peers/poller.py) polls another emulated player
// as often, and the ratio of the two CPU times is printed; --extra N starts N
// idle processes first (the companion check reads the process table);
// --qarn PATH runs another build of the program (say, the one before a change).
//   bench_idle [SECONDS] [--real-window] [--extra N] [--qarn PATH]

#include "event_loop.h"
#include "program_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Sample {
    double cpuSeconds = 0;  // user + system
    long rssKb = 0;
    long hwmKb = 0;
};

Sample sample(qint64 pid) {
    Sample s;
    s.cpuSeconds = preciseCpuSecondsOf(pid);
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (line.startsWith("VmRSS:")) {
                s.rssKb = parts.value(1).toLong();
            } else if (line.startsWith("VmHWM:")) {
                s.hwmKb = parts.value(1).toLong();
            }
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    int seconds = 60;
    bool realWindow = false;
    int extra = 0;
    QString program = QStringLiteral(QARN_EXE);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--real-window"_s) {
            realWindow = true;
        } else if (arguments[i] == u"--extra"_s && i + 1 < arguments.size()) {
            extra = arguments[++i].toInt();
        } else if (arguments[i] == u"--qarn"_s && i + 1 < arguments.size()) {
            program = arguments[++i];
        } else {
            seconds = arguments[i].toInt();
        }
    }
    if (realWindow && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_idle: --real-window needs a display ($DISPLAY)\n");
        return 1;
    }

    // Idle processes that the process table holds meanwhile.
    std::vector<std::unique_ptr<QProcess>> idlers;
    for (int i = 0; i < extra; ++i) {
        idlers.push_back(std::make_unique<QProcess>());
        idlers.back()->start(u"sleep"_s, {QString::number(seconds + 60)});
    }

    QProcess emulator;
    const QString address = startEmulatorProcess(emulator, {u"--play"_s, u"smb://nas/Movies/Film.mkv"_s});
    QProcess peerEmulator;
    const QString peerAddress = startEmulatorProcess(peerEmulator, {u"--play"_s, u"smb://nas/Movies/Film.mkv"_s});
    if (address.isEmpty() || peerAddress.isEmpty()) {
        return 1;
    }

    // The settings file lives beside the executable.
    QTemporaryDir dir;
    QProcess qarn;
    if (!startProgramCopy(qarn, dir, u"Dune HD Pro 4K II ["_s + address + u']', !realWindow, program)) {
        return 1;
    }
    const qint64 pid = qarn.processId();
    QProcess poller;
    poller.setProcessChannelMode(QProcess::ForwardedChannels);
    poller.start(u"python3"_s, {QStringLiteral(PEERS_DIR "/poller.py"), peerAddress});
    const bool peer = poller.waitForStarted();

    runFor(5000);  // start-up and the first polls
    const auto requestsSoFar = [](QProcess& player) { return player.readAllStandardOutput().count('\n'); };
    requestsSoFar(emulator);
    requestsSoFar(peerEmulator);
    const Sample start = sample(pid);
    const double peerStart = peer ? preciseCpuSecondsOf(poller.processId()) : 0;
    runFor(seconds * 1000);
    const Sample end = sample(pid);
    const double peerEnd = peer ? preciseCpuSecondsOf(poller.processId()) : 0;
    const qsizetype polls = requestsSoFar(emulator);
    const qsizetype peerPolls = requestsSoFar(peerEmulator);

    const double ours = 100.0 * (end.cpuSeconds - start.cpuSeconds) / seconds;
    std::printf("qarn polling one emulated Dune HD player (playing) for %d s, %s, %d extra processes\n", seconds,
                realWindow ? "real window" : "offscreen", extra);
    std::printf("  requests at the player:   %lld (one every %.2f s)\n", qlonglong(polls),
                polls > 0 ? double(seconds) / double(polls) : 0.0);
    std::printf("  CPU time (user+system):   %.2f s, %.3f %% of one core\n", end.cpuSeconds - start.cpuSeconds, ours);
    std::printf("  resident memory:          %ld kB at the start, %ld kB at the end, peak %ld kB\n", start.rssKb,
                end.rssKb, end.hwmKb);
    if (peer && poller.state() == QProcess::Running) {
        const double theirs = 100.0 * (peerEnd - peerStart) / seconds;
        std::printf("  Python poller, same run:  %lld requests, %.2f s, %.3f %% of one core\n", qlonglong(peerPolls),
                    peerEnd - peerStart, theirs);
        std::printf("  ratio qarn / Python poller: %.2fx\n", theirs > 0 ? ours / theirs : 0.0);
    } else {
        std::printf("  Python poller: not run (python3 missing?)\n");
    }

    qarn.terminate();  // the window closes the normal way
    qarn.waitForFinished(10000);
    poller.kill();
    poller.waitForFinished(5000);
    for (QProcess* player : {&emulator, &peerEmulator}) {
        player->terminate();
        player->waitForFinished(5000);
    }
    for (auto& idler : idlers) {
        idler->kill();
        idler->waitForFinished(1000);
    }
    return 0;
}
