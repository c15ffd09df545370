/*
 * Paints a frame in horizontal bands: the area is cut into strips, and the callback runs once per
 * strip that meets the exposed region, clipped to that strip.
 */
#include "band_paint.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A pen drawn along the area's edge reaches this far out of it.
constexpr int kSpill = 4;

}  // namespace

void paintInBands(QPainter& painter, const QRect& area, const QRegion& exposed, const std::function<void()>& paint) {
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // The band height in logical rows is kBandRows divided by the device pixel ratio, at least 1:
    // a ratio of 2 gives 16 rows, or 32 device rows; ratios below 1 count as 1.
    const int rows = std::max(1, int(std::floor(kBandRows / std::max(ratio, 1.0))));
    const QRect whole = area.adjusted(-kSpill, -kSpill, kSpill, kSpill);
    for (int top = whole.top(); top <= whole.bottom(); top += rows) {
        // The last band is cut short at the bottom of the grown area.
        const QRect band(whole.left(), top, whole.width(), std::min(rows, whole.bottom() + 1 - top));
        if (!exposed.intersects(band)) {
            continue;
        }
        painter.save();
        // IntersectClip keeps any clip already set; save and restore undo each band's clip.
        painter.setClipRect(band, Qt::IntersectClip);
        paint();
        painter.restore();
    }
}
