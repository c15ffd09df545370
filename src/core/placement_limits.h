#pragma once

#include <QRect>

// The one place for the bounds of a window placement read from the settings
// file. A hand-edited or damaged file may hold any integer; the window's
// rectangle is built from these numbers (its right edge is left + width), so
// they are brought into the range that a desktop has before use: X11 keeps
// positions and sizes in 16 bits, and so no sum of them can overflow.
struct TPlacementLimits {
    int minCoordinate = -32768;
    int maxCoordinate = 32767;
    int maxExtent = 32767;  // width and height; the least is 0
};

const TPlacementLimits& placementLimits();
void setPlacementLimits(const TPlacementLimits& limits);

// The rectangle at `left`, `top` of `width` by `height`, each brought within the limits.
QRect Bounded_Placement(qint64 left, qint64 top, qint64 width, qint64 height);
