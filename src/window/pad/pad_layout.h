#pragma once

#include <array>

// Which rows of the pad show, and how high each is in percent, for a window
// of `height` pixels. Rows in order: service keys, number pad, volume,
// direction keys, play keys, setup keys, seek bar.
struct PadBand {
    std::array<bool, 7> shown;
    std::array<double, 7> percents;
};
const PadBand& Pad_Band(int height);

// Widths of the status bar's three panels for a bar `width` pixels wide:
// 20 % and 10 % for the hint and the playback state (rounded half to even),
// the rest for the title.
std::array<int, 3> Status_Panel_Widths(int width);
