#include "font_warmup.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace platform {

namespace {

// Fontconfig keeps one current configuration per process and sets it
// atomically: a second caller either finds this one or, while it is being
// read, reads its own and keeps whichever came first.
class FontconfigWarmUp final : public FontWarmUp {
public:
    FontconfigWarmUp() : m_thread([]() { FcInit(); }) {}
    ~FontconfigWarmUp() override { wait(); }

    void wait() override {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<FontWarmUp> startFontWarmUp() { return std::make_unique<FontconfigWarmUp>(); }

}  // namespace platform
