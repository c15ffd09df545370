#include "pad_layout.h"

#include "helpers.h"

#include <climits>

namespace {

struct Band {
    int upTo;  // the band holds heights up to this one
    PadBand layout;
};

constexpr bool o = true;   // shown
constexpr bool x = false;  // hidden

// The fifth band's percents add up to 101; the grid takes them relative to
// their sum.
const std::array<Band, 6> kBands{{
    {240, {{x, x, x, x, o, x, o}, {0, 0, 0, 0, 90, 0, 10}}},
    {300, {{x, x, o, x, o, x, o}, {0, 0, 25, 0, 66, 0, 9}}},
    {520, {{o, x, o, x, o, x, o}, {35, 0, 13, 0, 45, 0, 7}}},
    {600, {{o, x, o, o, o, x, o}, {18, 0, 11, 40, 28, 0, 3}}},
    {760, {{o, x, o, o, o, o, o}, {18, 0, 8, 33, 23, 17, 2}}},
    {INT_MAX, {{o, o, o, o, o, o, o}, {13, 20, 5, 30, 15, 15, 2}}},
}};

}  // namespace

const PadBand& Pad_Band(int height) {
    for (const Band& band : kBands) {
        if (height <= band.upTo) {
            return band.layout;
        }
    }
    return kBands.back().layout;
}

std::array<int, 3> Status_Panel_Widths(int width) {
    const int state = Round_Half_Even(width * 10 / 100.0);
    const int hint = Round_Half_Even(width * 20 / 100.0);
    return {width - hint - state, hint, state};
}
