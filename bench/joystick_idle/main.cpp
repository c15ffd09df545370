// Idle cost of the joystick: the real main window (offscreen) polls one
// emulated Dune HD player that is playing, with a pad attached that nobody
// touches, once with the Joystick switch off and once with it on. The pad is
// one of SDL's virtual devices, which exist only inside the process that
// makes them, so the window runs here rather than as a separate qarn.
// CPU time is the whole process's (user + system), emulator thread included.

#include "bench_application.h"
#include "dune_device.h"
#include "joystick_input.h"
#include "main_control.h"
#include "main_settings.h"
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

Run measure(const QString& joystick, const QString& entry, const QString& ini, int seconds) {
    const STWhatSave what = TWhatSave::size | TWhatSave::location | TWhatSave::state;
    WinRestorer = std::make_unique<TWinRestorer>(ini, what);
    Settings = WinRestorer->Restore(nullptr, what);
    Main_Settings = T_Main_Settings();
    Settings.s_Players = entry + u'|';
    Settings.s_ActivePlayer = entry;
    Settings.s_Joystick = joystick;
    Run run;
    {
        TF_Main_Control window;
        window.show();
        idle(3000);  // the server start sets the Joystick switch; the first polls
        run.joystickActive = window.joystick()->NLDJoystick().active();
        const double start = cpuSeconds();
        idle(seconds * 1000);
        run.cpu = cpuSeconds() - start;
        window.close();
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
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (pad == nullptr) {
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

    // Off and on by turns, so that a change in the machine's load falls on both.
    QTemporaryDir dir;
    Run off;
    Run on;
    for (int round = 0; round < kRounds; ++round) {
        const Run offRound = measure(u"Off"_s, entry, dir.filePath(u"off.ini"_s), seconds / kRounds);
        const Run onRound = measure(u"On"_s, entry, dir.filePath(u"on.ini"_s), seconds / kRounds);
        if (offRound.joystickActive || !onRound.joystickActive) {
            std::fprintf(stderr, "bench_joystick_idle: the Joystick switch did not take (off %d, on %d)\n",
                         int(offRound.joystickActive), int(onRound.joystickActive));
            return 1;
        }
        off.cpu += offRound.cpu;
        on.cpu += onRound.cpu;
    }

    const auto percent = [seconds](double cpu) { return 100.0 * cpu / seconds; };
    std::printf(
        "main window polling one emulated Dune HD player (playing), a virtual pad attached and idle, "
        "%d s each in %d rounds by turns, offscreen\n",
        seconds, kRounds);
    std::printf("  Joystick switch off:  CPU %.3f s, %.3f %% of one core\n", off.cpu, percent(off.cpu));
    std::printf("  Joystick switch on:   CPU %.3f s, %.3f %% of one core (the pad read every %d ms)\n", on.cpu,
                percent(on.cpu), JoystickInput::kPollingInterval);
    std::printf("  rise:                 %+.3f %% of one core (goal: at most 0.1 %%)\n",
                percent(on.cpu) - percent(off.cpu));

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    return 0;
}
