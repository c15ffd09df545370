#include "sdl_joystick.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>

#include "sdl_library.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr quint32 kSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
// Where the kernel makes the nodes of input devices.
constexpr const char* kInputDevices = "/dev/input";

// The recognised pad's buttons in the order of the masks' bits.
constexpr std::array kControllerButtons{
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

double unit(int value) { return std::clamp(double(value) / 32767.0, -1.0, 1.0); }

float hatDegrees(bool up, bool right, bool down, bool left) {
    if (up && right) {
        return 45;
    }
    if (right && down) {
        return 135;
    }
    if (down && left) {
        return 225;
    }
    if (left && up) {
        return 315;
    }
    if (up) {
        return 0;
    }
    if (right) {
        return 90;
    }
    if (down) {
        return 180;
    }
    if (left) {
        return 270;
    }
    return kPovCentred;
}

// Held: a report of it is due again after the repeat delay. A stick counts
// as held once it is clearly off its centre, so that the small noise of a
// stick at rest repeats nothing.
bool held(const JoystickPositions& p) {
    constexpr double kRest = 0.1;
    for (double value : {p.x, p.y, p.z, p.r, p.u, p.v}) {
        if (value > kRest || value < -kRest) {
            return true;
        }
    }
    return false;
}

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

SdlJoystick::SdlJoystick(QObject* parent) : Joystick(parent), m_clock(monotonicMs) {
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SdlJoystick::poll);
}

SdlJoystick::~SdlJoystick() { setActive(false); }

void SdlJoystick::setPollingInterval(int ms) {
    m_pollingInterval = std::max(ms, 0);
    updateTimer();
}

void SdlJoystick::setActive(bool on) {
    if (!on) {
        closeDevice();
        if (m_subsystemUp) {
            m_sdl->SDL_QuitSubSystem(kSubsystems);
            m_subsystemUp = false;
        }
        m_active = false;
        updateTimer();
        return;
    }
    if (m_active) {
        return;
    }
    if (m_sdl == nullptr) {
        m_sdl = sdlLibrary();
        if (m_sdl == nullptr) {
            return;  // SDL2 is not installed: no joystick
        }
    }
    if (!m_subsystemUp) {
        // The program keeps its own signal handling; the pad keeps working
        // while another window has the focus.
        m_sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_sdl->SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (m_sdl->SDL_InitSubSystem(kSubsystems) != 0) {
            return;
        }
        m_subsystemUp = true;
        // The device is read directly; nothing is queued for an event loop
        // that never runs.
        m_sdl->SDL_JoystickEventState(SDL_IGNORE);
        m_sdl->SDL_GameControllerEventState(SDL_IGNORE);
    }
    m_sdl->SDL_JoystickUpdate();
    m_active = openFirst();
    if (!m_active) {
        m_sdl->SDL_QuitSubSystem(kSubsystems);
        m_subsystemUp = false;
    }
    updateTimer();
}

bool SdlJoystick::openFirst() {
    if (m_sdl->SDL_NumJoysticks() < 1) {
        return false;
    }
    constexpr int kFirst = 0;
    if (m_sdl->SDL_IsGameController(kFirst)) {
        m_controller = m_sdl->SDL_GameControllerOpen(kFirst);
        m_joystick = m_controller != nullptr ? m_sdl->SDL_GameControllerGetJoystick(m_controller) : nullptr;
    } else {
        m_joystick = m_sdl->SDL_JoystickOpen(kFirst);
    }
    if (m_joystick == nullptr) {
        closeDevice();
        return false;
    }
    m_id = kFirst;
    // A control already held when the device comes is reported at once.
    m_last = Reading();
    return true;
}

void SdlJoystick::closeDevice() {
    if (m_controller != nullptr) {
        m_sdl->SDL_GameControllerClose(m_controller);
    } else if (m_joystick != nullptr) {
        m_sdl->SDL_JoystickClose(m_joystick);
    }
    m_controller = nullptr;
    m_joystick = nullptr;
}

void SdlJoystick::updateTimer() {
    if (m_active && m_pollingInterval > 0) {
        // Without a device there is nothing to read: a new one is looked for
        // now and then, and at once when a device node appears.
        const int interval =
            m_joystick != nullptr ? m_pollingInterval : std::max(m_pollingInterval, kNoDeviceInterval);
        if (!m_timer.isActive() || m_timer.interval() != interval) {
            m_timer.start(interval);
        }
    } else {
        m_timer.stop();
    }
    watchForDevices(m_active && m_joystick == nullptr);
}

void SdlJoystick::watchForDevices(bool on) {
    if (!on) {
        m_devices.reset();
        return;
    }
    if (m_devices) {
        return;
    }
    m_devices = std::make_unique<QFileSystemWatcher>();
    // Missing in containers and on systems without input devices: then the
    // slow polling alone finds a new device.
    m_devices->addPath(QString::fromLatin1(kInputDevices));
    connect(m_devices.get(), &QFileSystemWatcher::directoryChanged, this, &SdlJoystick::poll);
}

SdlJoystick::Reading SdlJoystick::read() const {
    Reading now;
    if (m_controller != nullptr) {
        SDL_GameController* pad = m_controller;
        for (size_t bit = 0; bit < kControllerButtons.size(); ++bit) {
            if (m_sdl->SDL_GameControllerGetButton(pad, kControllerButtons[bit]) != 0) {
                now.buttons |= quint32(1) << bit;
            }
        }
        const auto axis = [this, pad](SDL_GameControllerAxis which) { return m_sdl->SDL_GameControllerGetAxis(pad, which); };
        now.positions.x = unit(axis(SDL_CONTROLLER_AXIS_LEFTX));
        now.positions.y = unit(axis(SDL_CONTROLLER_AXIS_LEFTY));
        // One axis for both triggers, as the common pads report them, so that
        // L2 and R2 reach two different bindings.
        now.positions.z = unit(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)) - unit(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        now.positions.r = unit(axis(SDL_CONTROLLER_AXIS_RIGHTY));
        now.positions.u = unit(axis(SDL_CONTROLLER_AXIS_RIGHTX));
        const auto button = [this, pad](SDL_GameControllerButton which) {
            return m_sdl->SDL_GameControllerGetButton(pad, which) != 0;
        };
        now.pov = hatDegrees(button(SDL_CONTROLLER_BUTTON_DPAD_UP), button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                             button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), button(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    } else {
        SDL_Joystick* stick = m_joystick;
        const int buttons = std::min(m_sdl->SDL_JoystickNumButtons(stick), 32);
        for (int bit = 0; bit < buttons; ++bit) {
            if (m_sdl->SDL_JoystickGetButton(stick, bit) != 0) {
                now.buttons |= quint32(1) << bit;
            }
        }
        const int axes = m_sdl->SDL_JoystickNumAxes(stick);
        const auto axis = [this, stick, axes](int which) {
            return which < axes ? unit(m_sdl->SDL_JoystickGetAxis(stick, which)) : 0.0;
        };
        now.positions = {axis(0), axis(1), axis(2), axis(3), axis(4), axis(5)};
        if (m_sdl->SDL_JoystickNumHats(stick) > 0) {
            const Uint8 hat = m_sdl->SDL_JoystickGetHat(stick, 0);
            now.pov = hatDegrees(hat & SDL_HAT_UP, hat & SDL_HAT_RIGHT, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT);
        }
    }
    if (!m_advanced) {
        now.positions = {now.positions.x, now.positions.y, 0, 0, 0, 0};
        now.pov = kPovCentred;
    }
    return now;
}

void SdlJoystick::poll() {
    if (!m_active) {
        return;
    }
    // Also notices devices that came or went.
    m_sdl->SDL_JoystickUpdate();
    if (m_joystick != nullptr && m_sdl->SDL_JoystickGetAttached(m_joystick) == SDL_FALSE) {
        // Unplugged: the reports stop until a device is there again.
        closeDevice();
        updateTimer();
    }
    if (m_joystick == nullptr) {
        if (!openFirst()) {
            return;
        }
        updateTimer();
    }
    const Reading now = read();
    const qint64 at = m_clock();
    const auto due = [this, at](qint64 since) { return at - since >= m_repeatDelay; };

    // A newly pressed button reports at once; held buttons again after the delay.
    if ((now.buttons & ~m_last.buttons) != 0 || (now.buttons != 0 && due(m_buttonsAt))) {
        m_buttonsAt = at;
        Q_EMIT buttonDown(now.buttons);
    }
    if (now.positions != m_last.positions || (held(now.positions) && due(m_movedAt))) {
        m_movedAt = at;
        Q_EMIT moved(now.positions, now.buttons);
    }
    if (m_advanced && (now.pov != m_last.pov || (now.pov != kPovCentred && due(m_povAt)))) {
        m_povAt = at;
        Q_EMIT povChanged(now.pov);
    }
    m_last = now;
}

}  // namespace platform
