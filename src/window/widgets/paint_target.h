#pragma once

#include <QImage>
#include <QRect>

#include <optional>

class QPainter;

// Where a widget's paint lands, when that is an image whose pixels can be
// read back (the window's backing store, or an image the widget is rendered
// into) and only moved or scaled on the way, onto whole pixels: the image
// and the rectangle that `rect` (in the painter's coordinates) covers in it.
struct PaintTarget {
    QImage* image = nullptr;
    QRect area;

    QImage pixels() const { return image->copy(area); }
};

std::optional<PaintTarget> paintTargetOf(const QPainter& painter, const QRect& rect);
