// Soak run of the whole program, for a given time; prints requests, failures
// per kind, resident memory and open descriptors at the start and the end,
// and fails when they grow beyond a bound or polling no longer answers at
// the end.
//
//   bench_soak [--seconds N] [--step-ms MS] [--script FILE]
//       the built qarn as its own process, driven through its built-in
//       server (see program_soak.cpp); a script line is a command body
//       (tag elements, "{media}" standing for a media folder) or "wait MS"
//   bench_soak --in-process [--seconds N] [--step-ms MS] [--script FILE]
//       the real main window (offscreen) in this process, with three
//       emulated players (Dune HD, Zappiti, and a flaky Zidoo that drops
//       connections, answers late, answers garbage or an error every few
//       requests), polling, key presses and player switches from a script:
//       a script line is a key sequence as Qt writes it ("Up", "Space",
//       "Ctrl+2") or "wait MS". The built-in server has no command to switch
//       players, so the switches run this way.

#include "bench_clock.h"
#include "bench_settings.h"
#include "event_loop.h"
#include "main_control.h"
#include "main_settings.h"
#include "player_emulator.h"
#include "program_soak.h"
#include "resident_memory.h"
#include "settings.h"
#include "soak_players.h"
#include "threaded_emulator.h"
#include "transport.h"
#include "win_restorer.h"

#include "dune_device.h"
#include "log_router.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Bounds on growth between the sample after the warm-up and the end.
// Memory: the program keeps nothing per request once it is answered, so a
// steady run stays flat; what may still move is allocator slack and the
// glyph caches of offscreen painting, measured below 1 MB. The default script makes about 1.5 requests
// a second, some 900 in ten minutes: a reply object or answer buffer kept per
// request (10 kB and more each) passes 8 MiB well within the default run.
constexpr long kMaxRssGrowthKb = 8 * 1024;
// Descriptors: the last sample waits for the requests in flight to end, and
// no connection outlives its request; a few may differ by what Qt opens
// lazily, anything beyond that is a socket or file left open.
constexpr int kMaxFdGrowth = 12;

// The default script of the in-process run: keys on each player and
// switches between them. Ctrl+1..3 pick Dune HD, Zappiti, Zidoo (the
// players sorted by name).
const char* const kDefaultScript = R"(Ctrl+1
Up
Down
Right
Left
Space
P
wait 1500
Ctrl+Right
Ctrl+3
Up
Down
Space
P
wait 2500
Ctrl+2
Up
Right
Down
Space
wait 1500
F12
Ctrl+3
wait 4000
Left
Ctrl+1
PgDown
PgUp
wait 3000
)";

int openFds() { return int(QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Nothing the window does may reach the real user's files.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + u"/data"_s).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config"_s).toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser options;
    options.addOptions({
        {u"seconds"_s, u"How long to run (default 600)."_s, u"n"_s, u"600"_s},
        {u"script"_s, u"Script file: one command body (key sequence with --in-process) or \"wait MS\" a line."_s,
         u"file"_s},
        {u"step-ms"_s, u"Pause between script lines (default 700)."_s, u"ms"_s, u"700"_s},
        {u"in-process"_s, u"Run the main window in this process, with key presses and player switches."_s},
        {u"qarn"_s, u"The built program (default: this build's)."_s, u"path"_s, QStringLiteral(QARN_EXE)},
        {u"dadid"_s, u"The companion stand-in (default: this build's)."_s, u"path"_s, QStringLiteral(DADID_EXE)},
    });
    options.addHelpOption();
    options.process(app);
    const int seconds = options.value(u"seconds"_s).toInt();
    const int stepMs = options.value(u"step-ms"_s).toInt();
    QString scriptText;
    if (options.isSet(u"script"_s)) {
        QFile file(options.value(u"script"_s));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_soak: cannot read the script\n");
            return 2;
        }
        scriptText = QString::fromUtf8(file.readAll());
    }
    if (seconds <= 0 || stepMs <= 0) {
        std::fprintf(stderr, "bench_soak: give a positive --seconds and --step-ms\n");
        return 2;
    }
    if (!options.isSet(u"in-process"_s)) {
        return runProgramSoak({seconds, stepMs, scriptText, options.value(u"qarn"_s), options.value(u"dadid"_s)});
    }
    if (scriptText.isEmpty()) {
        scriptText = QString::fromUtf8(kDefaultScript);
    }
    const QStringList script = scriptSteps(scriptText);
    if (seconds <= 0 || stepMs <= 0 || script.isEmpty()) {
        std::fprintf(stderr, "bench_soak: give a positive --seconds and --step-ms and a non-empty script\n");
        return 2;
    }

    // Requests per player are counted as they arrive; the emulators' own
    // recordings are emptied now and then so that they do not grow.
    SoakPlayers players;
    if (!players.areListening()) {
        std::fprintf(stderr, "bench_soak: an emulator cannot listen on 127.0.0.1\n");
        return 1;
    }
    players.dune().dune().startPlayback(u"smb://nas/Movies/Film.mkv"_s, 24 * 3600);

    QTemporaryDir dir;
    const QString duneEntry = u"Dune HD Pro ["_s + players.dune().hostAndPort() + u']';
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s),
                         duneEntry + u"|Zappiti ["_s + players.zappiti().hostAndPort() + u"]|Zidoo Z9X ["_s +
                             players.zidoo().hostAndPort() + u"]|"_s,
                         duneEntry);

    QMap<QString, int> failures;
    long rssStart = 0;
    long rssEnd = 0;
    int fdStart = 0;
    int fdEnd = 0;
    qint64 keys = 0;
    qint64 switches = 0;
    bool pollingAtEnd = false;
    double pollAnswerMs = 0;
    {
        TF_Main_Control window;
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            std::fprintf(stderr, "bench_soak: the window did not become active\n");
            return 1;
        }
        // Failures by the code of their log line ("Error: [5010] ..."); the
        // log window is not needed here.
        static const QRegularExpression code(u"^Error: \\[(\\d+)\\]"_s);
        Set_Log_Sink([&failures](const QString& line) {
            const QRegularExpressionMatch match = code.match(line);
            ++failures[match.hasMatch() ? u"error "_s + match.captured(1) : u"other log lines"_s];
            if (qEnvironmentVariableIsSet("SOAK_LOG")) {
                std::fprintf(stderr, "log: %s\n", qPrintable(line));
            }
        });

        const auto runScript = [&](qint64 untilNs) {
            for (qsizetype i = 0; steadyNs() < untilNs; ++i) {
                const QString& line = script[i % script.size()];
                if (line.startsWith(u"wait "_s)) {
                    runFor(line.sliced(5).toInt());
                    continue;
                }
                {
                    const QKeySequence sequence(line);
                    if (sequence.isEmpty()) {
                        std::fprintf(stderr, "bench_soak: not a key: %s\n", qPrintable(line));
                        std::exit(2);
                    }
                    const QKeyCombination key = sequence[0];
                    QTest::keyClick(&window, key.key(), key.keyboardModifiers());
                    ++keys;
                    switches += line.startsWith(u"Ctrl+"_s) && line.back().isDigit() ? 1 : 0;
                }
                if (i % 50 == 0) {
                    players.clearRecordings();
                }
                runFor(stepMs);
            }
        };

        // Warm-up: a tenth of the run (10 s at least) so that caches and
        // pools have their steady size before the first sample.
        const int warmUpMs = std::max(10000, seconds * 100);
        runScript(steadyNs() + qint64(warmUpMs) * 1000000);
        rssStart = residentKb();
        fdStart = openFds();
        const QMap<QString, int> requestsAtStart = players.requests();
        std::printf("soak: %d s after a %d s warm-up; resident %ld kB, %d descriptors open\n", seconds, warmUpMs / 1000,
                    rssStart, fdStart);
        std::fflush(stdout);

        runScript(steadyNs() + qint64(seconds) * 1000000000);

        // Polling still answers: back to the Dune HD player, whose next
        // status request must arrive and be answered.
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
        const int before = players.requests().value(u"Dune HD"_s);
        const qint64 asked = steadyNs();
        Main_Settings.s_Player_State.clear();
        pollingAtEnd = waitFor(
            [&]() {
                return players.requests().value(u"Dune HD"_s) > before && !Main_Settings.s_Player_State.isEmpty();
            },
            15000, 20);
        pollAnswerMs = double(steadyNs() - asked) / 1e6;
        // Let the requests in flight end before the last sample.
        waitFor([]() { return pendingRequestCount() == 0; }, 10000, 20);
        players.clearRecordings();
        rssEnd = residentKb();
        fdEnd = openFds();

        std::printf("soak: %lld key presses (%lld player switches)\n", keys, switches);
        players.printCounts(requestsAtStart, 16);
        std::printf("soak: failures the program logged, per kind (whole run):\n");
        for (auto it = failures.cbegin(); it != failures.cend(); ++it) {
            std::printf("  %-16s %8d\n", qPrintable(it.key()), it.value());
        }
        Set_Log_Sink({});
        window.close();
    }
    WinRestorer.reset();

    const long rssGrowth = rssEnd - rssStart;
    const int fdGrowth = fdEnd - fdStart;
    std::printf("soak: resident memory %ld kB -> %ld kB (%+ld kB, bound %+ld kB)\n", rssStart, rssEnd, rssGrowth,
                kMaxRssGrowthKb);
    std::printf("soak: open descriptors %d -> %d (%+d, bound %+d)\n", fdStart, fdEnd, fdGrowth, kMaxFdGrowth);
    std::printf("soak: polling at the end: %s (%.0f ms)\n", pollingAtEnd ? "answered" : "NOT ANSWERED", pollAnswerMs);
    const bool ok = pollingAtEnd && rssGrowth <= kMaxRssGrowthKb && fdGrowth <= kMaxFdGrowth;
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
