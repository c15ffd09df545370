/*
 * Makes the joystick through the replacement factory when one is set, otherwise the SDL one.
 */
#include "joystick.h"
#include "sdl_joystick.h"

namespace platform {
namespace {

JoystickFactory& factory() {
    static JoystickFactory current;
    return current;
}

}  // namespace

std::unique_ptr<Joystick> createJoystick() {
    if (factory()) {
        return factory()();
    }
    return std::make_unique<SdlJoystick>();
}

JoystickFactory setJoystickFactory(JoystickFactory replacement) {
    // Returns the previous factory, so a caller can put it back.
    return std::exchange(factory(), std::move(replacement));
}

}  // namespace platform
