// Key press -> request line at the emulated player: the real main window
// (offscreen) polls a Dune HD emulator on 127.0.0.1, and P is pressed 1000
// times on each of two roads, by turns, each press its own burst:
//  - direct: the key event sent straight to the window widget, while the main
//    thread is awake;
//  - the user's road: another thread hands the key over while the main thread
//    sleeps in its event loop, as the display connection's reader does, and
//    the key enters the shown window through the window-system interface
//    (shortcut map, focus, the action).
// The emulator runs on a thread of its own and stamps each request line when
// it has arrived in full.

#include "bench_application.h"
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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPresses = 1000;
constexpr int kWarmUp = 50;

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);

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
    std::vector<double> roadUs;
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

        // Waits for the press's request line; the answer is handled and the
        // button is up before the next press. The request's arrival, or 0.
        const auto arrival = [&](int before) -> qint64 {
            if (!waitFor([&]() { return playRequests(*player) > before; }, 10000)) {
                return 0;
            }
            const qint64 arrived = lastPlayArrival(*player);
            waitFor([&]() { return pendingRequestCount() == 0 && !play->isHeldDown(); }, 10000);
            return arrived;
        };
        for (int press = 0; press < kWarmUp + kPresses; ++press) {
            int before = playRequests(*player);
            const qint64 t0 = steadyNs();
            QTest::keyClick(&window, Qt::Key_P);
            const qint64 t1 = steadyNs();
            const qint64 direct = arrival(before);

            before = playRequests(*player);
            std::atomic<qint64> typed = 0;
            std::thread keyboard([&]() {
                // The main thread is asleep in its event loop by then.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                typed = steadyNs();
                QMetaObject::invokeMethod(
                    &window, [&window]() { QTest::keyClick(window.windowHandle(), Qt::Key_P); }, Qt::QueuedConnection);
            });
            const qint64 road = arrival(before);
            keyboard.join();
            if (direct == 0 || road == 0) {
                std::fprintf(stderr, "bench_keypress: press %d never reached the player\n", press);
                return 1;
            }
            if (press >= kWarmUp) {
                latencyUs.push_back(double(direct - t0) / 1000.0);
                handlerUs.push_back(double(t1 - t0) / 1000.0);
                roadUs.push_back(double(road - typed) / 1000.0);
            }
        }
        window.close();
    }

    std::printf("key press (P) -> request line at the emulated Dune HD player, %d presses each road, 127.0.0.1\n",
                kPresses);
    std::printf("  direct, key event sent to the widget:     median %7.1f us   p99 %7.1f us   max %7.1f us\n",
                percentile(latencyUs, 0.5), percentile(latencyUs, 0.99), percentile(latencyUs, 1.0));
    std::printf("  user's road, key handed to the window:    median %7.1f us   p99 %7.1f us   max %7.1f us\n",
                percentile(roadUs, 0.5), percentile(roadUs, 0.99), percentile(roadUs, 1.0));
    std::printf("  the user's road costs %+.1f us more (medians)\n",
                percentile(roadUs, 0.5) - percentile(latencyUs, 0.5));
    std::printf("  direct key event handled (main thread, until Send returned):  median %7.1f us   p99 %7.1f us\n",
                percentile(handlerUs, 0.5), percentile(handlerUs, 0.99));
    std::printf("  commands counted by the window: %d\n", Settings.n_Cnt_Press);

    WinRestorer.reset();
    return 0;
}
