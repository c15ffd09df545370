// Key press -> request line at the emulated player: the real main window
// (offscreen) polls a Dune HD emulator on 127.0.0.1, and P is pressed 1000
// times, each press its own burst. The emulator runs on a thread of its own
// and stamps each request line when it has arrived in full.

#include "bench_clock.h"
#include "bench_settings.h"
#include "event_loop.h"
#include "main_control.h"
#include "main_settings.h"
#include "pad_button.h"
#include "percentile.h"
#include "play_requests.h"
#include "player_emulator.h"
#include "settings.h"
#include "threaded_emulator.h"
#include "transport.h"
#include "win_restorer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPresses = 1000;
constexpr int kWarmUp = 50;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    ThreadedEmulator emulated(emulator::Family::Dune);
    emulator::PlayerEmulator* player = &emulated.player();
    if (!emulated.isListening()) {
        std::fprintf(stderr, "bench_keypress: the emulator cannot listen\n");
        return 1;
    }

    // The window's settings live in a throw-away file.
    QTemporaryDir dir;
    const QString entry = u"Dune Bench ["_s + player->hostAndPort() + u']';
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s), entry + u'|', entry);

    std::vector<double> latencyUs;
    std::vector<double> handlerUs;
    {
        TF_Main_Control window;
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            std::fprintf(stderr, "bench_keypress: the window did not become active\n");
            return 1;
        }
        // Each press its own burst: the pad button comes up 1 ms after it.
        window.findChild<QTimer*>(u"T_KeyPressOff"_s)->setInterval(1);
        auto* play = window.findChild<PadButton*>(u"scB_Play"_s);

        for (int press = 0; press < kWarmUp + kPresses; ++press) {
            const int before = playRequests(*player);
            const qint64 t0 = steadyNs();
            QTest::keyClick(&window, Qt::Key_P);
            const qint64 t1 = steadyNs();
            if (!waitFor([&]() { return playRequests(*player) > before; }, 10000)) {
                std::fprintf(stderr, "bench_keypress: press %d never reached the player\n", press);
                return 1;
            }
            const qint64 arrived = lastPlayArrival(*player);
            // The answer is handled and the button is up before the next press.
            waitFor([&]() { return pendingRequestCount() == 0 && !play->isHeldDown(); }, 10000);
            if (press >= kWarmUp) {
                latencyUs.push_back(double(arrived - t0) / 1000.0);
                handlerUs.push_back(double(t1 - t0) / 1000.0);
            }
        }
        window.close();
    }

    std::printf("key press (P) -> request line at the emulated Dune HD player, %d presses, 127.0.0.1\n", kPresses);
    std::printf("  key event to request line:  median %7.1f us   p99 %7.1f us   max %7.1f us\n",
                percentile(latencyUs, 0.5), percentile(latencyUs, 0.99), percentile(latencyUs, 1.0));
    std::printf("  key event handled (main thread, until Send returned):  median %7.1f us   p99 %7.1f us\n",
                percentile(handlerUs, 0.5), percentile(handlerUs, 0.99));
    std::printf("  commands counted by the window: %d\n", Settings.n_Cnt_Press);

    WinRestorer.reset();
    return 0;
}
