// Idle cost of the joystick: the real main window (offscreen) polls one
// emulated Dune HD player that is playing, with the Joystick switch off, on
// with a pad attached that nobody touches, and on with the pad unplugged
// after the switch came on (no device: the service only looks out for one).
// The pad is one of SDL's virtual devices, which exist only inside the
// process that makes them, so the window runs here rather than as a separate
// qarn.
// CPU time is the whole process's (user + system), emulator thread included.

#include "bench_application.h"
#include "dune_device.h"
#include "joystick_input.h"
#include "main_control.h"
#include "main_settings.h"
#include "sdl_joystick.h"
#include "settings.h"
#include "threaded_emulator.h"
#include "win_restorer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Lets the event loop run for `ms` without waking it on its own.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr int kRounds = 3;

struct Run {
    double cpu = 0;
    bool joystickActive = false;
};

// SDL's virtual pad, plugged and unplugged.
class Pad {
public:
    bool plug() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        m_pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        return m_pad != nullptr;
    }
    void unplug() {
        if (m_pad != nullptr) {
            SDL_JoystickClose(m_pad);
            SDL_JoystickDetachVirtual(0);
            m_pad = nullptr;
        }
    }

private:
    SDL_Joystick* m_pad = nullptr;
};

enum class Mode { Off, OnIdle, OnUnplugged };

Run measure(Mode mode, Pad& pad, const QString& entry, const QString& ini, int seconds) {
    const STWhatSave what = TWhatSave::size | TWhatSave::location | TWhatSave::state;
    WinRestorer = std::make_unique<TWinRestorer>(ini, what);
    Settings = WinRestorer->Restore(nullptr, what);
    Main_Settings = T_Main_Settings();
    Settings.s_Players = entry + u'|';
    Settings.s_ActivePlayer = entry;
    Settings.s_Joystick = mode == Mode::Off ? u"Off"_s : u"On"_s;
    Run run;
    {
        TF_Main_Control window;
        window.show();
        idle(3000);  // the server start sets the Joystick switch; the first polls
        run.joystickActive = window.joystick()->NLDJoystick().active();
        if (mode == Mode::OnUnplugged) {
            pad.unplug();
            idle(500);  // the service notices
        }
        const double start = cpuSeconds();
        idle(seconds * 1000);
        run.cpu = cpuSeconds() - start;
        window.close();
    }
    if (mode == Mode::OnUnplugged) {
        pad.plug();
    }
    WinRestorer.reset();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    // Seconds of each mode, split into rounds.
    const int seconds = kRounds * std::max(1, (argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60) / kRounds);

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "bench_joystick_idle: no SDL joystick subsystem: %s\n", SDL_GetError());
        return 1;
    }
    Pad pad;
    if (!pad.plug()) {
        std::fprintf(stderr, "bench_joystick_idle: no virtual pad: %s\n", SDL_GetError());
        return 1;
    }

    ThreadedEmulator emulated(emulator::Family::Dune);
    if (!emulated.isListening()) {
        std::fprintf(stderr, "bench_joystick_idle: the emulator cannot listen\n");
        return 1;
    }
    emulator::PlayerEmulator* player = &emulated.player();
    QMetaObject::invokeMethod(
        player, [player]() { player->dune().startPlayback(u"smb://nas/Movies/Film.mkv"_s, 7200); },
        Qt::BlockingQueuedConnection);
    const QString entry = u"Dune HD Pro 4K II ["_s + player->hostAndPort() + u']';

    // The modes by turns, so that a change in the machine's load falls on all.
    QTemporaryDir dir;
    Run off;
    Run on;
    Run unplugged;
    for (int round = 0; round < kRounds; ++round) {
        const Run offRound = measure(Mode::Off, pad, entry, dir.filePath(u"off.ini"_s), seconds / kRounds);
        const Run onRound = measure(Mode::OnIdle, pad, entry, dir.filePath(u"on.ini"_s), seconds / kRounds);
        const Run unpluggedRound =
            measure(Mode::OnUnplugged, pad, entry, dir.filePath(u"unplugged.ini"_s), seconds / kRounds);
        if (offRound.joystickActive || !onRound.joystickActive || !unpluggedRound.joystickActive) {
            std::fprintf(stderr, "bench_joystick_idle: the Joystick switch did not take (off %d, on %d, %d)\n",
                         int(offRound.joystickActive), int(onRound.joystickActive),
                         int(unpluggedRound.joystickActive));
            return 1;
        }
        off.cpu += offRound.cpu;
        on.cpu += onRound.cpu;
        unplugged.cpu += unpluggedRound.cpu;
    }

    const auto percent = [seconds](double cpu) { return 100.0 * cpu / seconds; };
    std::printf(
        "main window polling one emulated Dune HD player (playing), %d s each mode in %d rounds by turns, "
        "offscreen\n",
        seconds, kRounds);
    std::printf("  Joystick switch off:        CPU %.3f s, %.3f %% of one core\n", off.cpu, percent(off.cpu));
    std::printf("  on, pad attached and idle:  CPU %.3f s, %.3f %% of one core (the pad read every %d ms)\n", on.cpu,
                percent(on.cpu), JoystickInput::kPollingInterval);
    std::printf("  on, pad unplugged:          CPU %.3f s, %.3f %% of one core (a device looked for every %d ms)\n",
                unplugged.cpu, percent(unplugged.cpu), platform::SdlJoystick::kNoDeviceInterval);
    std::printf("  rise, pad attached:         %+.3f %% of one core\n", percent(on.cpu) - percent(off.cpu));
    std::printf("  rise, no pad:               %+.3f %% of one core (goal: at most 0.1 %%)\n",
                percent(unplugged.cpu) - percent(off.cpu));

    pad.unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    return 0;
}
