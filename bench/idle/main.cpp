// Idle cost of qarn: the built program polls one emulated Dune HD player
// (playing a film, so it is polled every 2 s) for 60 s; its CPU time and
// memory are read from /proc. qarn runs offscreen from a throw-away folder
// with its own settings file; the emulator is the player-emulator program.

#include "event_loop.h"
#include "program_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Sample {
    double cpuSeconds = 0;  // user + system
    long rssKb = 0;
    long hwmKb = 0;
};

Sample sample(qint64 pid) {
    Sample s;
    s.cpuSeconds = cpuSecondsOf(pid);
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
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;

    QProcess emulator;
    const QString address = startEmulatorProcess(emulator, {u"--play"_s, u"smb://nas/Movies/Film.mkv"_s});
    if (address.isEmpty()) {
        return 1;
    }

    // The settings file lives beside the executable.
    QTemporaryDir dir;
    QProcess qarn;
    if (!startProgramCopy(qarn, dir, u"Dune HD Pro 4K II ["_s + address + u']')) {
        return 1;
    }
    const qint64 pid = qarn.processId();

    runFor(5000);  // start-up and the first polls
    const auto requestsSoFar = [&emulator]() { return emulator.readAllStandardOutput().count('\n'); };
    requestsSoFar();
    const Sample start = sample(pid);
    runFor(seconds * 1000);
    const Sample end = sample(pid);
    const qsizetype polls = requestsSoFar();

    std::printf("qarn polling one emulated Dune HD player (playing) for %d s, offscreen\n", seconds);
    std::printf("  requests at the player:   %lld (one every %.2f s)\n", qlonglong(polls),
                polls > 0 ? double(seconds) / double(polls) : 0.0);
    std::printf("  CPU time (user+system):   %.2f s, %.3f %% of one core\n", end.cpuSeconds - start.cpuSeconds,
                100.0 * (end.cpuSeconds - start.cpuSeconds) / seconds);
    std::printf("  resident memory:          %ld kB at the start, %ld kB at the end, peak %ld kB\n", start.rssKb,
                end.rssKb, end.hwmKb);

    qarn.terminate();  // the window closes the normal way
    qarn.waitForFinished(10000);
    emulator.terminate();
    emulator.waitForFinished(5000);
    return 0;
}
