#pragma once

#include <SDL2/SDL.h>

namespace platform {

// The SDL2 functions the joystick service calls, in one list.
#define QARN_SDL_FUNCTIONS(X)          \
    X(SDL_SetHint)                     \
    X(SDL_InitSubSystem)               \
    X(SDL_QuitSubSystem)               \
    X(SDL_JoystickEventState)          \
    X(SDL_GameControllerEventState)    \
    X(SDL_JoystickUpdate)              \
    X(SDL_NumJoysticks)                \
    X(SDL_IsGameController)            \
    X(SDL_GameControllerOpen)          \
    X(SDL_GameControllerGetJoystick)   \
    X(SDL_GameControllerClose)         \
    X(SDL_GameControllerGetButton)     \
    X(SDL_GameControllerGetAxis)       \
    X(SDL_JoystickOpen)                \
    X(SDL_JoystickClose)               \
    X(SDL_JoystickGetAttached)         \
    X(SDL_JoystickNumButtons)          \
    X(SDL_JoystickGetButton)           \
    X(SDL_JoystickNumAxes)             \
    X(SDL_JoystickGetAxis)             \
    X(SDL_JoystickNumHats)             \
    X(SDL_JoystickGetHat)

// SDL2 loaded when the joystick is first switched on rather than at every
// start: it brings its audio and video stacks along, some forty libraries
// that a program with the joystick off never needs. The headers give the
// types; the library gives the functions.
struct SdlLibrary {
#define QARN_SDL_POINTER(name) decltype(&::name) name = nullptr;
    QARN_SDL_FUNCTIONS(QARN_SDL_POINTER)
#undef QARN_SDL_POINTER
};

// The loaded library, or nullptr when it is not installed or lacks a
// function. Loaded once, on the first call, and kept for the process's life.
const SdlLibrary* sdlLibrary();

// Whether this process has SDL2 in memory (tests check that a start leaves
// it out).
bool sdlLoaded();

}  // namespace platform
