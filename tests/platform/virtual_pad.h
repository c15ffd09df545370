#pragma once

// SDL's virtual joysticks as stand-ins for real pads: they work headless,
// and what a test sets on them reaches the joystick service at its next
// reading of the device.

#include <SDL2/SDL.h>

#include <QtGlobal>

namespace fixture {

// Holds SDL's joystick subsystems up for the test's lifetime, so that the
// virtual pads outlive the service's own activations.
class SdlJoysticks {
public:
    SdlJoysticks() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~SdlJoysticks() {
        if (m_up) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        }
    }
    bool up() const { return m_up; }
    // Real devices on the machine would stand in the way of the tests' own.
    static int devices() {
        SDL_JoystickUpdate();
        return SDL_NumJoysticks();
    }

private:
    bool m_up = false;
};

// One virtual device: a game controller that SDL recognises (buttons and
// axes numbered as SDL_GameControllerButton and SDL_GameControllerAxis,
// the d-pad as buttons), or a plain joystick with its own counts.
class VirtualPad {
public:
    // A recognised game controller.
    VirtualPad()
        : VirtualPad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0) {}
    VirtualPad(SDL_JoystickType type, int axes, int buttons, int hats) : m_type(type) {
        const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        if (index >= 0) {
            m_stick = SDL_JoystickOpen(index);
            m_instance = m_stick != nullptr ? SDL_JoystickInstanceID(m_stick) : -1;
        }
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return m_stick != nullptr; }
    void unplug() {
        if (m_stick == nullptr) {
            return;
        }
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == m_instance) {
                SDL_JoystickDetachVirtual(index);
                break;
            }
        }
        SDL_JoystickClose(m_stick);
        m_stick = nullptr;
    }
    void button(int which, bool down) { SDL_JoystickSetVirtualButton(m_stick, which, down ? 1 : 0); }
    void axis(int which, int value) {
        SDL_JoystickSetVirtualAxis(m_stick, which, Sint16(qBound(-32768, value, 32767)));
    }
    void hat(int which, Uint8 value) { SDL_JoystickSetVirtualHat(m_stick, which, value); }
    void release() {
        for (int b = 0; b < SDL_JoystickNumButtons(m_stick); ++b) {
            button(b, false);
        }
        for (int a = 0; a < SDL_JoystickNumAxes(m_stick); ++a) {
            axis(a, isTrigger(a) ? kTriggerReleased : 0);
        }
        for (int h = 0; h < SDL_JoystickNumHats(m_stick); ++h) {
            hat(h, SDL_HAT_CENTERED);
        }
    }

    // A virtual pad's trigger rests at the bottom of the axis range.
    static constexpr int kTriggerReleased = -32768;

private:
    bool isTrigger(int which) const {
        return m_type == SDL_JOYSTICK_TYPE_GAMECONTROLLER &&
               (which == SDL_CONTROLLER_AXIS_TRIGGERLEFT || which == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    }

    SDL_JoystickType m_type;
    SDL_Joystick* m_stick = nullptr;
    SDL_JoystickID m_instance = -1;
};

}  // namespace fixture
