/*
 * Computes the log window's default frame rectangle from the main window's frame, its own size and
 * the screen's free area, trying the right side first, then the left side, then the right edge of
 * `room`.
 */
#include "log_placement.h"

#include <algorithm>

QRect Log_Place_Beside(const QRect& main, const QSize& log, const QRect& room) {
    const int width = std::min(log.width(), room.width());
    const int height = std::min(log.height(), room.height());
    int left = main.right() + 1;
    if (left + width > room.right() + 1) {
        // With `room` 0..1919, the main window at 1500..1899 and width 433, the right side would
        // end at 2333, past 1920; 1500 - 433 = 1067 fits, so left becomes 1067.
        left = main.left() - width >= room.left() ? main.left() - width : room.right() + 1 - width;
    }
    left = std::max(left, room.left());
    const int top = std::clamp(main.top(), room.top(), room.bottom() + 1 - height);
    return {left, top, width, height};
}
