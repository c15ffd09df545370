// The cost of asking whether the companion program runs, with few and with
// many processes on the computer, side by side in one run. No companion runs,
// so every look at the process table finds nothing (the costly case).
//
// For each of the two cases:
//  - idle: the built qarn, its own process, polls an emulated Dune HD player
//    that plays (a poll and a push every 2 s); its CPU time over the run;
//  - the real main window in this process, offscreen, polling a playing
//    emulated player: how long the status push's timer holds the main thread
//    (where the check ran), and key presses at set times, each posted to the
//    main thread from another thread as the desktop's input arrives, from
//    that time to its handling there (presses handled together, after the
//    main thread was held up, go out as one request: the request count says
//    how many).
// The run makes a PID namespace of its own where it can (run it as root, in
// a network namespace: `unshare -n sh -c 'ip link set lo up && exec "$@"' sh
// build/bench/companion_check/bench_companion_check`), so that "few" means
// the benchmark's own handful; then it starts idle `sleep` processes.
//
// Arguments: [idle seconds per case, default 30] [extra processes, default 600]

#include "bench_application.h"
#include "bench_clock.h"
#include "bench_settings.h"
#include "dune_device.h"
#include "event_loop.h"
#include "main_control.h"
#include "pad_button.h"
#include "percentile.h"
#include "play_requests.h"
#include "program_run.h"
#include "status_push.h"
#include "threaded_emulator.h"
#include "transport.h"
#include "win_restorer.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

constexpr int kPresses = 300;
constexpr int kWarmUpPresses = 20;
constexpr const char* kInNamespace = "QARN_BENCH_OWN_PIDS";

int visibleProcesses() {
    int count = 0;
    for (const QString& name : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        name.toInt(&number);
        count += number ? 1 : 0;
    }
    return count;
}

// Runs this benchmark again in a PID namespace of its own, with its own
// /proc; returns only where that cannot be done.
void enterOwnPidNamespace(char** argv) {
    if (qEnvironmentVariableIsSet(kInNamespace)) {
        return;
    }
    const QByteArray unshare = QStandardPaths::findExecutable(u"unshare"_s).toLocal8Bit();
    if (unshare.isEmpty() ||
        std::system(QByteArray(unshare + " --pid --fork --mount-proc true 2>/dev/null").constData()) != 0) {
        std::fprintf(stderr,
                     "bench_companion_check: no PID namespace of its own here (needs root); "
                     "the few-processes case sees every process of this computer\n");
        return;
    }
    qputenv(kInNamespace, "1");
    std::vector<char*> args{const_cast<char*>(unshare.constData()), const_cast<char*>("--pid"),
                            const_cast<char*>("--fork"), const_cast<char*>("--mount-proc")};
    for (char** arg = argv; *arg != nullptr; ++arg) {
        args.push_back(*arg);
    }
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::perror("bench_companion_check: unshare");
}

// Idle processes that stay until killed.
class Sleepers {
public:
    explicit Sleepers(int count) {
        const QByteArray sleep = QStandardPaths::findExecutable(u"sleep"_s).toLocal8Bit();
        char* args[] = {const_cast<char*>(sleep.constData()), const_cast<char*>("100000"), nullptr};
        for (int i = 0; i < count; ++i) {
            pid_t pid = 0;
            if (::posix_spawn(&pid, args[0], nullptr, nullptr, args, environ) == 0) {
                m_pids.push_back(pid);
            }
        }
    }
    ~Sleepers() {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
        }
        for (const pid_t pid : m_pids) {
            ::waitpid(pid, nullptr, 0);
        }
    }
    Sleepers(const Sleepers&) = delete;
    Sleepers& operator=(const Sleepers&) = delete;

private:
    std::vector<pid_t> m_pids;
};

struct Figures {
    int processes = 0;
    double idleCpuPercent = -1;
    int idlePolls = 0;
    std::vector<double> checkMs;  // the push timer's hold on the main thread
    std::vector<double> pressMs;  // set time of a press to its handling on the main thread
    int presses = 0;
    int requests = 0;  // presses handled together go out as one request
};

// The built qarn polls a playing emulated player for `seconds`.
bool measureIdle(int seconds, Figures& figures) {
    QProcess emulator;
    const QString address = startEmulatorProcess(emulator, {u"--play"_s, u"smb://nas/Movies/Film.mkv"_s, u"--loop"_s});
    if (address.isEmpty()) {
        return false;
    }
    QTemporaryDir dir;
    QProcess qarn;
    if (!startProgramCopy(qarn, dir, u"Dune HD Pro 4K II ["_s + address + u']')) {
        return false;
    }
    runFor(5000);  // start-up and the first polls
    emulator.readAllStandardOutput();
    const double start = cpuSecondsOf(qarn.processId());
    runFor(seconds * 1000);
    const double end = cpuSecondsOf(qarn.processId());
    figures.idlePolls = int(emulator.readAllStandardOutput().count('\n'));
    figures.idleCpuPercent = 100.0 * (end - start) / seconds;
    qarn.terminate();
    qarn.waitForFinished(10000);
    emulator.terminate();
    emulator.waitForFinished(5000);
    return true;
}

// The window in this process: the push timer's hold on the main thread, and
// key presses at set times.
bool measureWindow(Figures& figures) {
    ThreadedEmulator emulated(emulator::Family::Dune);
    emulator::PlayerEmulator* player = &emulated.player();
    if (!emulated.isListening()) {
        return false;
    }
    QMetaObject::invokeMethod(
        player, [player]() { player->dune().startPlayback(u"smb://nas/Movies/Film.mkv"_s, 100000); },
        Qt::BlockingQueuedConnection);
    QTemporaryDir dir;
    const QString entry = u"Dune Bench ["_s + player->hostAndPort() + u']';
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s), entry + u'|', entry);

    TF_Main_Control window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        return false;
    }
    window.findChild<QTimer*>(u"T_KeyPressOff"_s)->setInterval(1);
    auto* play = window.findChild<PadButton*>(u"scB_Play"_s);

    // The push timer's work, timed where it runs.
    TStatusPush* push = window.statusPush();
    QObject::disconnect(push->timer(), &QTimer::timeout, push, nullptr);
    QObject::connect(push->timer(), &QTimer::timeout, push, [push, &figures]() {
        const qint64 t0 = steadyNs();
        push->T_ResponceTimer();
        figures.checkMs.push_back(double(steadyNs() - t0) / 1e6);
    });

    // Presses 60 to 130 ms apart: the push comes 50 ms after each answer, so
    // many presses fall into a check when it holds the main thread.
    std::vector<qint64> setTimes;
    const qint64 first = steadyNs() + 500'000'000;
    qint64 at = first;
    for (int i = 0; i < kWarmUpPresses + kPresses; ++i) {
        setTimes.push_back(at);
        at += qint64(60 + (i * 37) % 71) * 1'000'000;
    }
    const int before = playRequests(*player);
    std::vector<qint64> handled;
    handled.reserve(setTimes.size());
    std::thread presser([&window, &setTimes, &handled]() {
        for (const qint64 time : setTimes) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<qint64>(0, time - steadyNs())));
            QMetaObject::invokeMethod(
                &window,
                [&window, &handled]() {
                    handled.push_back(steadyNs());
                    QTest::keyClick(&window, Qt::Key_P);
                },
                Qt::QueuedConnection);
        }
    });
    waitFor([&]() { return handled.size() == setTimes.size(); }, int((at - first) / 1'000'000) + 30000);
    presser.join();
    waitFor([&]() { return pendingRequestCount() == 0 && !play->isHeldDown(); }, 10000);
    if (handled.size() != setTimes.size()) {
        std::fprintf(stderr, "bench_companion_check: not every press was handled\n");
        return false;
    }
    for (int i = kWarmUpPresses; i < int(setTimes.size()); ++i) {
        figures.pressMs.push_back(double(handled[size_t(i)] - setTimes[size_t(i)]) / 1e6);
    }
    figures.presses = int(setTimes.size());
    figures.requests = playRequests(*player) - before;
    window.close();
    return true;
}

bool measure(int idleSeconds, Figures& figures) {
    figures.processes = visibleProcesses();
    return measureIdle(idleSeconds, figures) && measureWindow(figures);
}

}  // namespace

int main(int argc, char** argv) {
    enterOwnPidNamespace(argv);
    BenchApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    const int extra = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 600;

    Figures few;
    Figures many;
    if (!measure(idleSeconds, few)) {
        return 1;
    }
    {
        const Sleepers sleepers(extra);
        runFor(1000);
        if (!measure(idleSeconds, many)) {
            return 1;
        }
    }

    std::printf("companion check: no companion runs; qarn polls a playing emulated Dune HD player (every 2 s)\n");
    std::printf("%-48s %14s %14s\n", "", "few processes", "many processes");
    std::printf("%-48s %14d %14d\n", "processes visible (at the start)", few.processes, many.processes);
    std::printf("%-48s %14.3f %14.3f\n", "idle: CPU of qarn, % of one core", few.idleCpuPercent, many.idleCpuPercent);
    std::printf("%-48s %14d %14d\n", "idle: requests at the player", few.idlePolls, many.idlePolls);
    std::printf("%-48s %14zu %14zu\n", "push timer runs (window in this process)", few.checkMs.size(),
                many.checkMs.size());
    std::printf("%-48s %14.2f %14.2f\n", "push timer on the main thread: median ms", percentile(few.checkMs, 0.5),
                percentile(many.checkMs, 0.5));
    std::printf("%-48s %14.2f %14.2f\n", "push timer on the main thread: max ms", percentile(few.checkMs, 1.0),
                percentile(many.checkMs, 1.0));
    std::printf("%-48s %14.2f %14.2f\n", "key press to its handling: median ms", percentile(few.pressMs, 0.5),
                percentile(many.pressMs, 0.5));
    std::printf("%-48s %14.2f %14.2f\n", "key press to its handling: p99 ms", percentile(few.pressMs, 0.99),
                percentile(many.pressMs, 0.99));
    std::printf("%-48s %14.2f %14.2f\n", "key press to its handling: max ms", percentile(few.pressMs, 1.0),
                percentile(many.pressMs, 1.0));
    std::printf("%-48s %8d / %-5d %8d / %-5d\n", "play requests / presses", few.requests, few.presses, many.requests,
                many.presses);

    WinRestorer.reset();
    return 0;
}
