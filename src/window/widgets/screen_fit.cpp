#include "screen_fit.h"

#include <algorithm>
#include <limits>

namespace {

qint64 area(const QRect& rect) { return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height(); }

// How far a point lies from a rectangle; 0 inside it.
qint64 squaredDistance(const QPoint& point, const QRect& rect) {
    const qint64 dx = point.x() < rect.left() ? rect.left() - point.x() : std::max(0, point.x() - rect.right());
    const qint64 dy = point.y() < rect.top() ? rect.top() - point.y() : std::max(0, point.y() - rect.bottom());
    return dx * dx + dy * dy;
}

int into(int start, int length, int roomStart, int roomLength) {
    return std::max(roomStart, std::min(start, roomStart + roomLength - length));
}

}  // namespace

QRect Fit_On_Screens(const QRect& bounds, const QList<QRect>& rooms) {
    if (bounds.isEmpty() || rooms.isEmpty()) {
        return bounds;
    }
    qint64 shown = 0;
    for (const QRect& room : rooms) {
        shown += area(bounds.intersected(room));
    }
    if (2 * shown >= area(bounds)) {
        return bounds;
    }
    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& room : rooms) {
        const qint64 distance = squaredDistance(bounds.center(), room);
        if (!room.isEmpty() && distance < best) {
            best = distance;
            nearest = &room;
        }
    }
    if (nearest == nullptr) {
        return bounds;
    }
    // Larger than that screen, it shrinks to it: a size edited by hand would
    // else leave the window's edges and its other windows out of reach.
    const int width = std::min(bounds.width(), nearest->width());
    const int height = std::min(bounds.height(), nearest->height());
    return {into(bounds.left(), width, nearest->left(), nearest->width()),
            into(bounds.top(), height, nearest->top(), nearest->height()), width, height};
}
