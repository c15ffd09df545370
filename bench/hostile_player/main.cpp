// A hostile active player: the real main window (offscreen) polls it and sends
// it a key press every half second while it answers every request with an
// answer that never ends (by default endless 1-byte chunks at full speed).
// Then Ctrl+2 switches to a healthy second player. Prints how the hostile
// requests ended, resident memory before, during and after the stream, and
// how long the healthy player waits for its first request.
//
//   bench_hostile_player [--seconds N] [--shape chunks|header-lines|header|continue] [--pause MS]
//
// Goals: the healthy player gets its first request within 6 s of the switch;
// resident memory comes back within 20 MB of its start once the stream ends.
//
//   bench_hostile_player --hold-open MS
//
// The other case: a Dune HD player that answers an open only MS later (as a
// Dune does once playback has started) and everything else at once. Key
// press (P) to request line at the player, without a held open and while
// one is held, and the status polls that reach it during the hold.
// Goals: a key press during the hold as quick as without (within 2x the
// median); a poll every 2 s as usual during the hold.
//
// Players are emulated on 127.0.0.1, each on a thread of its own; run it in a
// private network namespace like the tests.

#include "bench_application.h"
#include "bench_clock.h"
#include "bench_settings.h"
#include "command_dispatch.h"
#include "dune_device.h"
#include "event_loop.h"
#include "log_router.h"
#include "answer_reader.h"
#include "main_control.h"
#include "percentile.h"
#include "play_requests.h"
#include "player_emulator.h"
#include "resident_memory.h"
#include "settings.h"
#include "threaded_emulator.h"
#include "transport.h"
#include "win_restorer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using emulator::Fault;

namespace {

constexpr int kWarmUpMs = 3000;
constexpr int kKeyEveryMs = 500;
constexpr double kSwitchGoalMs = 6000;
constexpr long kRssGoalKb = 20 * 1024;

Fault::Kind shapeOf(const QString& name) {
    if (name == u"header-lines"_s) {
        return Fault::EndlessHeaderLines;
    }
    if (name == u"header"_s) {
        return Fault::EndlessHeader;
    }
    if (name == u"continue"_s) {
        return Fault::EndlessContinue;
    }
    return Fault::EndlessChunks;
}

// Presses P and returns how long until its request line reached the player
// (ms), or -1 when it did not within 10 s; the press burst has ended by then.
double pressToRequestMs(QWidget& window, const emulator::PlayerEmulator& player) {
    const int before = playRequests(player);
    const qint64 pressed = steadyNs();
    QTest::keyClick(&window, Qt::Key_P);
    if (!waitFor([&]() { return playRequests(player) > before; }, 10000)) {
        return -1;
    }
    const double ms = double(lastPlayArrival(player) - pressed) / 1e6;
    runFor(200);  // the next press is a burst of its own
    return ms;
}

// The polls: a status read, or the interface state of a newer Dune HD.
int statusRequestsSince(const emulator::PlayerEmulator& player, qint64 since) {
    const QList<emulator::RecordedRequest> requests = player.requests();
    return int(std::count_if(requests.begin(), requests.end(), [since](const emulator::RecordedRequest& r) {
        return r.receivedNs >= since &&
               (r.requestLine.contains("cmd=status") || r.requestLine.contains("cmd=ui_state"));
    }));
}

int holdOpenCase(int holdMs) {
    ThreadedEmulator emulated(emulator::Family::Dune);
    if (!emulated.isListening()) {
        std::fprintf(stderr, "bench_hostile_player: the emulator cannot listen\n");
        return 1;
    }
    emulator::PlayerEmulator& player = emulated.player();
    emulator::Fault fault;
    fault.holdOpenMs = holdMs;
    player.setFault(fault);
    // Something plays already, so that the window polls every 2 s.
    QMetaObject::invokeMethod(
        &player,
        [&player]() {
            player.dune().startPlayback(u"smb://127.0.0.1/media/Films/Sintel.mkv"_s,
                                        player.dune().defaultDurationSeconds);
        },
        Qt::BlockingQueuedConnection);
    QTemporaryDir dir;
    const QString entry = u"Dune Holding ["_s + player.hostAndPort() + u']';
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s), entry + u'|', entry);

    std::vector<double> freeMs;
    std::vector<double> heldMs;
    int missed = 0;
    int pollsDuringHold = 0;
    double holdSeconds = 0;
    {
        TF_Main_Control window;
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            std::fprintf(stderr, "bench_hostile_player: the window did not become active\n");
            return 1;
        }
        runFor(kWarmUpMs);
        for (int i = 0; i < 20; ++i) {
            const double ms = pressToRequestMs(window, player);
            if (ms < 0) {
                ++missed;
            } else {
                freeMs.push_back(ms);
            }
        }
        // The open, as the media open sends it; its answer is held.
        const auto open = [&]() {
            Send(nullptr, cmPlayFile, u"//NAS/Films/Big Buck Bunny.mkv"_s, smThreaded, {},
                 TSendTargets{window.answers()->weak_from_this(), nullptr});
            return steadyNs();
        };
        // A held open without key presses (a press puts the next poll off by
        // 2 s): the polls that reach the player meanwhile.
        qint64 openedAt = open();
        runFor(holdMs);
        pollsDuringHold = statusRequestsSince(player, openedAt);
        holdSeconds = double(steadyNs() - openedAt) / 1e9;
        waitFor([]() { return pendingRequestCount() == 0; }, 30000);
        // A held open with a key press about every half second.
        openedAt = open();
        const qint64 holdEnd = openedAt + qint64(holdMs) * 1'000'000;
        while (steadyNs() < holdEnd - 500'000'000) {
            const double ms = pressToRequestMs(window, player);
            if (ms < 0) {
                ++missed;
            } else {
                heldMs.push_back(ms);
            }
            runFor(300);
        }
        waitFor([]() { return pendingRequestCount() == 0; }, 30000);
        window.close();
    }
    WinRestorer.reset();

    const double freeMedian = percentile(freeMs, 0.5);
    const double heldMedian = percentile(heldMs, 0.5);
    const double pollsPer10s = holdSeconds > 0 ? pollsDuringHold * 10.0 / holdSeconds : 0;
    std::printf("player holding each open's answer %d ms, everything else at once, 127.0.0.1\n", holdMs);
    std::printf("  key press (P) -> request line, no open held: median %7.1f ms   max %7.1f ms   (%zu presses)\n",
                freeMedian, percentile(freeMs, 1.0), freeMs.size());
    std::printf("  key press (P) -> request line, open held:    median %7.1f ms   max %7.1f ms   (%zu presses)\n",
                heldMedian, percentile(heldMs, 1.0), heldMs.size());
    std::printf("  presses that never reached the player: %d\n", missed);
    std::printf("  status polls at the player during the hold: %d in %.1f s, %.1f per 10 s (goal 5: one every 2 s)\n",
                pollsDuringHold, holdSeconds, pollsPer10s);
    const bool keysOk = missed == 0 && !heldMs.empty() && heldMedian <= 2 * std::max(freeMedian, 1.0);
    const bool pollsOk = pollsPer10s >= 4.0;
    std::printf("  %s\n", keysOk && pollsOk ? "goals reached" : "GOALS MISSED");
    return keysOk && pollsOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    QCommandLineParser options;
    options.addOptions({
        {u"seconds"_s, u"How long the hostile player streams (default 60)."_s, u"n"_s, u"60"_s},
        {u"shape"_s, u"chunks, header-lines, header or continue (default chunks)."_s, u"shape"_s, u"chunks"_s},
        {u"pause"_s, u"Milliseconds between the pieces it streams (default 0: full speed)."_s, u"ms"_s, u"0"_s},
        {u"hold-open"_s, u"Instead: a player that answers an open this much later (e.g. 10000)."_s, u"ms"_s},
    });
    options.process(app);
    if (options.isSet(u"hold-open"_s)) {
        return holdOpenCase(std::max(1000, options.value(u"hold-open"_s).toInt()));
    }
    const int seconds = std::max(1, options.value(u"seconds"_s).toInt());

    ThreadedEmulator hostileEmulator(emulator::Family::Dune);
    ThreadedEmulator healthyEmulator(emulator::Family::Zidoo);
    if (!hostileEmulator.isListening() || !healthyEmulator.isListening()) {
        std::fprintf(stderr, "bench_hostile_player: the emulators cannot listen\n");
        return 1;
    }
    emulator::PlayerEmulator& hostile = hostileEmulator.player();
    emulator::PlayerEmulator& healthy = healthyEmulator.player();

    // The hostile entry sorts first, as a stranger's "AAA ..." answer to a
    // discovery probe would; Ctrl+2 picks the healthy one.
    QTemporaryDir dir;
    const QString hostileEntry = u"AAA Dune Hostile ["_s + hostile.hostAndPort() + u']';
    const QString healthyEntry = u"Zidoo Z9X ["_s + healthy.hostAndPort() + u']';
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s), hostileEntry + u'|' + healthyEntry + u'|', hostileEntry);

    QMap<QString, int> endings;
    long rssStart = 0;
    long rssPeak = 0;
    long rssAfter = 0;
    long rssTrimmed = 0;
    int hostileRequests = 0;
    double firstRequestMs = -1;
    double firstKeyMs = -1;
    {
        TF_Main_Control window;
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            std::fprintf(stderr, "bench_hostile_player: the window did not become active\n");
            return 1;
        }
        // How the hostile player's requests ended, by the reason in their log line.
        static const QRegularExpression failure(u"^Error: \\[5010\\] \\[[^\\]]*\\] \\[([A-Za-z ]+)"_s);
        Set_Log_Sink([&endings](const QString& line) {
            const QRegularExpressionMatch match = failure.match(line);
            if (match.hasMatch()) {
                ++endings[match.captured(1).trimmed()];
            }
        });

        // Warm-up with the player still well, for a start of memory in the steady state.
        runFor(kWarmUpMs);
        rssStart = residentKb();

        Fault fault;
        fault.kind = shapeOf(options.value(u"shape"_s));
        fault.streamPauseMs = options.value(u"pause"_s).toInt();
        hostile.setFault(fault);
        hostile.clearRequests();
        const qint64 streamEnd = steadyNs() + qint64(seconds) * 1'000'000'000;
        while (steadyNs() < streamEnd) {
            QTest::keyClick(&window, Qt::Key_P);
            runFor(kKeyEveryMs);
            rssPeak = std::max(rssPeak, residentKb());
        }
        hostileRequests = hostile.requestCount();

        // The switch, with the hostile player still streaming.
        healthy.clearRequests();
        const qint64 switchedAt = steadyNs();
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        if (waitFor([&]() { return healthy.requestCount() > 0; }, 30000)) {
            firstRequestMs = double(healthy.requests().first().receivedNs - switchedAt) / 1e6;
        }
        const qint64 keyAt = steadyNs();
        QTest::keyClick(&window, Qt::Key_P);
        const auto isKey = [](const emulator::RecordedRequest& r) { return r.requestLine.contains("sendkey"); };
        if (waitFor(
                [&]() {
                    const QList<emulator::RecordedRequest> requests = healthy.requests();
                    return std::any_of(requests.begin(), requests.end(), isKey);
                },
                30000)) {
            const QList<emulator::RecordedRequest> requests = healthy.requests();
            firstKeyMs = double(std::find_if(requests.begin(), requests.end(), isKey)->receivedNs - keyAt) / 1e6;
        }

        // The stream ends; what the hostile player's requests held must be gone.
        hostile.clearFault();
        waitFor([]() { return pendingRequestCount() == 0; }, 30000);
        runFor(2000);
        rssAfter = residentKb();
        malloc_trim(0);
        rssTrimmed = residentKb();
        Set_Log_Sink({});
        window.close();
    }
    WinRestorer.reset();

    std::printf(
        "hostile player: %s%s for %d s, a key press every %d ms, 127.0.0.1\n", qPrintable(options.value(u"shape"_s)),
        options.value(u"pause"_s).toInt() > 0 ? qPrintable(u", paced"_s) : " at full speed", seconds, kKeyEveryMs);
    std::printf("  requests it got: %d; how they ended:\n", hostileRequests);
    for (auto it = endings.cbegin(); it != endings.cend(); ++it) {
        std::printf("    %-36s %6d\n", qPrintable(it.key()), it.value());
    }
    std::printf(
        "  switch to the healthy player: first request after %.0f ms, a key press after %.0f ms (goal %.0f ms)\n",
        firstRequestMs, firstKeyMs, kSwitchGoalMs);
    std::printf(
        "  resident memory: start %ld kB, peak %ld kB, after the stream %ld kB (%+ld kB), trimmed %ld kB "
        "(goal within %+ld kB)\n",
        rssStart, rssPeak, rssAfter, rssAfter - rssStart, rssTrimmed, kRssGoalKb);
    const bool switchOk = firstRequestMs >= 0 && firstRequestMs <= kSwitchGoalMs && firstKeyMs >= 0;
    const bool memoryOk = rssAfter - rssStart <= kRssGoalKb;
    std::printf("  %s\n", switchOk && memoryOk ? "goals reached" : "GOALS MISSED");
    return switchOk && memoryOk ? 0 : 1;
}
