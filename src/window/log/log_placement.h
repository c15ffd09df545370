#pragma once

#include <QRect>

// Where the log window opens when it has no saved place: beside the main
// window `main` (frame rectangles), to its right, else to its left where the
// screen's free area `room` has no space on the right, else at the right edge
// of `room`; level with the main window's top, kept inside `room`. `log` is
// the log window's frame size; the result is its frame rectangle, no taller
// than `room`.
QRect Log_Place_Beside(const QRect& main, const QSize& log, const QRect& room);
