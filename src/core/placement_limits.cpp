/*
 * Keeps one replaceable set of placement limits and clamps each number of a placement to them.
 */
#include "placement_limits.h"

#include <algorithm>

namespace {

TPlacementLimits& limits() {
    static TPlacementLimits instance;
    return instance;
}

// The clamp runs in 64 bits before narrowing, so 5000000000 becomes 32767 rather than wrapping.
int bounded(qint64 value, int least, int most) { return int(std::clamp<qint64>(value, least, most)); }

}  // namespace

const TPlacementLimits& placementLimits() { return limits(); }

void setPlacementLimits(const TPlacementLimits& newLimits) { limits() = newLimits; }

QRect Bounded_Placement(qint64 left, qint64 top, qint64 width, qint64 height) {
    const TPlacementLimits& l = limits();
    return {bounded(left, l.minCoordinate, l.maxCoordinate), bounded(top, l.minCoordinate, l.maxCoordinate),
            bounded(width, 0, l.maxExtent), bounded(height, 0, l.maxExtent)};
}
