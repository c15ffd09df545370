#pragma once

#include <QRect>
#include <QRegion>

#include <functional>

class QPainter;

// Qt's raster engine hands a translucent fill of about 96 rows or more to a
// pool of threads that it starts on first use, one per core; a style's frame
// with a see-through edge (Fusion's tab pane) starts them all during the
// window's first paint. Painted in bands of kBandRows device rows, clipped,
// the same frame keeps every pixel and stays on the painting thread.
inline constexpr int kBandRows = 32;

// Runs `paint` once per band of `area` (grown by a few pixels on each side
// for the pen's spill) that meets `exposed`, the part being painted (a
// widget's paint region), with the painter clipped to that band: a paint of
// a few pixels beside the frame draws none of it.
void paintInBands(QPainter& painter, const QRect& area, const QRegion& exposed, const std::function<void()>& paint);
