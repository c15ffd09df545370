/*
 * Loads SDL2 by its soname on the first request and fills one struct with a pointer to each
 * function the header's list names; every later caller gets that same struct. A separate check
 * tells whether the library is already mapped, without mapping it.
 */
#include "sdl_library.h"

#include <QLibrary>

#include <dlfcn.h>

namespace platform {
namespace {

constexpr const char* kSoname = "libSDL2-2.0.so.0";

SdlLibrary* load() {
    // Never unloaded: SDL keeps threads and handlers of its own once up.
    QLibrary library(QString::fromLatin1(kSoname));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        return nullptr;
    }
    auto* api = new SdlLibrary;
    // One unresolved name fails the whole load, so callers get either all pointers set or nullptr.
    bool complete = true;
#define QARN_SDL_RESOLVE(name)                                                        \
    api->name = reinterpret_cast<decltype(api->name)>(library.resolve(#name));        \
    complete = complete && api->name != nullptr;
    QARN_SDL_FUNCTIONS(QARN_SDL_RESOLVE)
#undef QARN_SDL_RESOLVE
    if (!complete) {
        delete api;
        return nullptr;
    }
    return api;
}

}  // namespace

const SdlLibrary* sdlLibrary() {
    // A failed load is kept as nullptr too and is never tried again.
    static const SdlLibrary* const api = load();
    return api;
}

bool sdlLoaded() {
    // RTLD_NOLOAD only looks: it loads nothing.
    void* handle = dlopen(kSoname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

}  // namespace platform
