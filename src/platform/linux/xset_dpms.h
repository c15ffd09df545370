#pragma once

#include <functional>

namespace platform {

// Switches the display off through the X server's power saving (DPMS) with
// `xset dpms force off`. xset ends without error also where the server has
// no DPMS, so `xset q` is asked first whether DPMS is there. `done` gets
// true when the display was told to switch off; false where xset is missing,
// there is no X display (or only Wayland's), or the server has no DPMS.
void switchOffByXset(std::function<void(bool acted)> done);

}  // namespace platform
