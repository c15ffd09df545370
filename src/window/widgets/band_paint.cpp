#include "band_paint.h"

#include <QPainter>

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint) {
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}
