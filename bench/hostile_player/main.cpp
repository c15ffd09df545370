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
// Both players are emulated on 127.0.0.1, each on a thread of its own; run it
// in a private network namespace like the tests.

#include "bench_application.h"
#include "bench_clock.h"
#include "bench_settings.h"
#include "event_loop.h"
#include "log_router.h"
#include "main_control.h"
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

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    QCommandLineParser options;
    options.addOptions({
        {u"seconds"_s, u"How long the hostile player streams (default 60)."_s, u"n"_s, u"60"_s},
        {u"shape"_s, u"chunks, header-lines, header or continue (default chunks)."_s, u"shape"_s, u"chunks"_s},
        {u"pause"_s, u"Milliseconds between the pieces it streams (default 0: full speed)."_s, u"ms"_s, u"0"_s},
    });
    options.process(app);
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
