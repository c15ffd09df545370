#pragma once

#include <QList>
#include <QRect>

// Where a window saved at `bounds` comes back, given the free areas of the
// screens (`rooms`): where it was while at least half of it lies on them;
// otherwise moved onto the nearest one, as far in as that area allows, and
// no larger than it. A screen that has gone, or a
// position edited by hand, would else leave the window out of reach.
QRect Fit_On_Screens(const QRect& bounds, const QList<QRect>& rooms);
