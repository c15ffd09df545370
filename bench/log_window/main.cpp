// The log window shown, through the real main window (offscreen unless
// QT_QPA_PLATFORM says otherwise; run it under Xvfb with "xcb" for a real
// display's painting):
//  1. the cost of a log line: every line new, logged one per event-loop turn
//     and nine per turn (what one CHROME probe logs), each turn followed by
//     one pass of the event loop, in which the log paints;
//  2. CHROME probes through the window's own server on 127.0.0.1 from one
//     keep-alive client: probes served per second, the log shown and hidden.
// Arguments: turns of part 1 (default 1000), probes of part 2 (default 1000).

#include "bench_clock.h"
#include "bench_settings.h"
#include "blocking_client.h"
#include "command_server.h"
#include "event_loop.h"
#include "log_router.h"
#include "log_window.h"
#include "main_control.h"
#include "switch_button.h"
#include "win_restorer.h"

#include <QApplication>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Microseconds per line: `turns` turns of `linesPerTurn` new lines, each
// turn followed by one pass of the event loop.
double microsecondsPerLine(int turns, int linesPerTurn) {
    static int serial = 0;
    const qint64 start = steadyNs();
    for (int turn = 0; turn < turns; ++turn) {
        for (int line = 0; line < linesPerTurn; ++line) {
            Add_Log(u"Bench line "_s + QString::number(++serial));
        }
        QCoreApplication::processEvents();
    }
    return double(steadyNs() - start) / 1000.0 / double(turns * linesPerTurn);
}

// Probes per second that the window's server answers to one keep-alive
// client; 0 when a probe failed.
double probesPerSecond(quint16 port, int probes) {
    std::atomic<bool> done = false;
    std::atomic<bool> failed = false;
    qint64 seconds = 0;
    const qint64 start = steadyNs();
    std::thread client([&]() {
        QTcpSocket socket;
        if (!connectBlocking(socket, port)) {
            failed = true;
        }
        for (int i = 0; i < probes && !failed; ++i) {
            failed = !blockingExchange(socket, kProbe);
        }
        socket.disconnectFromHost();
        done = true;
        wakeMainThread();
    });
    waitFor([&]() { return done.load(); }, 3600000);
    seconds = steadyNs() - start;
    client.join();
    return failed ? 0.0 : double(probes) * 1e9 / double(seconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int turns = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int probes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;

    QTemporaryDir dir;
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s), u"Dune|"_s, u"Dune"_s);
    Settings.s_Show_Log = u"On"_s;
    serveOnLoopback();
    {
        TF_Main_Control window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || F_Log == nullptr || !QTest::qWaitForWindowExposed(F_Log) ||
            !waitFor([&]() { return window.commandServer()->isListening(); }, 30000)) {
            std::fprintf(stderr, "bench_log_window: the windows or the server did not come up\n");
            return 1;
        }
        const quint16 port = window.commandServer()->serverPort();
        microsecondsPerLine(turns / 10 + 1, 1);  // warm-up

        std::printf("log window shown, platform %s\n", qPrintable(QGuiApplication::platformName()));
        const double one = microsecondsPerLine(turns, 1);
        std::printf("1. one new line per event-loop turn, %d turns:    %8.1f us a line\n", turns, one);
        const double nine = microsecondsPerLine(turns, 9);
        std::printf("   nine new lines per event-loop turn, %d turns:  %8.1f us a line\n", turns, nine);

        const double shown = probesPerSecond(port, probes);
        window.findChild<SwitchButton*>(u"scGPS_Show_Log"_s)->setChecked(false);
        const double hidden = probesPerSecond(port, probes);
        std::printf("2. CHROME probes from one keep-alive client, %d probes, 127.0.0.1:\n", probes);
        std::printf("   log shown:  %8.0f probes/s\n", shown);
        std::printf("   log hidden: %8.0f probes/s\n", hidden);
        std::printf("   shown / hidden: %.0f %% (goal: at least 50 %%)\n", hidden > 0 ? 100.0 * shown / hidden : 0.0);
        window.close();
    }
    WinRestorer.reset();
    return 0;
}
