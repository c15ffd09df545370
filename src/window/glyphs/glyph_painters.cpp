/*
 * Draws the six transport symbols on a GlyphCanvas with the button's text colour. Each one takes
 * its centre from centreOf and its size from triangleSize or barsOf. These are computed from the
 * area's width and height alone with truncation, and each symbol is then drawn with a pen one or
 * two pixels wide.
 */
#include "glyph_painters.h"

#include "glyph_math.h"

using namespace Qt::StringLiterals;
using glyph_math::T;

namespace {

struct Centre {
    int cx;
    int cy;
};

// Example: a 30 by 25 area gives cx = 15 + 1 = 16 and cy = T(12.5) + 1 = 13. Coordinates count
// from 0, not from area.left().
Centre centreOf(const QRect& area) { return {T(area.width() / 2.0) + 1, T(area.height() / 2.0) + 1}; }

// Half the size of the triangle symbols.
int triangleSize(const QRect& area) { return T(area.height() / 6.0 + 1); }

// The bar symbols' half height `a` and half gap `b`.
struct Bars {
    int a;
    int b;
};

Bars barsOf(const QRect& area) {
    const int t = T(area.height() / 3.0);
    // A height of 25 gives t = 8, a = T(5) = 5 and b = T(1.33) = 1, so the bars run from 5 to 1
    // pixels left of the centre and from 1 to 5 pixels right of it.
    return {T(t / 2.0 + 1), T(t / 6.0)};
}

void pen(GlyphCanvas& canvas, int width) {
    canvas.setPenColor(canvas.fontColor());
    canvas.setPenWidth(width);
}

}  // namespace

void Paint_Play(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState, const QString& playbackState) {
    const auto [cx, cy] = centreOf(ARect);
    const int s = triangleSize(ARect);
    pen(ACanvas, playbackState == u"playing"_s ? 2 : 1);
    ACanvas.Polyline({{cx - s, cy - s}, {cx + s, cy}, {cx - s, cy + s + 1}, {cx - s, cy - s}});
}

void Paint_Pause(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState, const QString& playbackState) {
    const auto [cx, cy] = centreOf(ARect);
    const auto [a, b] = barsOf(ARect);
    pen(ACanvas, playbackState == u"paused"_s ? 2 : 1);
    // The + 1 on the exclusive bottom edge makes each bar cover cy + a, reaching as far below the
    // centre as above it.
    ACanvas.Rectangle(cx - a, cy - a, cx - b, cy + a + 1);
    ACanvas.Rectangle(cx + b, cy - a, cx + a, cy + a + 1);
}

void Paint_Stop(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) {
    const auto [cx, cy] = centreOf(ARect);
    const int s = triangleSize(ARect);
    pen(ACanvas, 1);
    ACanvas.Polyline(
        {{cx - s, cy - s}, {cx + s, cy - s}, {cx + s, cy + s + 1}, {cx - s, cy + s + 1}, {cx - s, cy - s}});
}

void Paint_Fwd(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) {
    const auto [cx, cy] = centreOf(ARect);
    const int s = triangleSize(ARect);
    pen(ACanvas, 1);
    // The tip stops at cx + s - 1, leaving the columns cx + s - 1 and cx + s for the two one-pixel
    // strokes of the end bar drawn next.
    ACanvas.Polyline({{cx - s, cy - s}, {cx + s - 1, cy}, {cx - s, cy + s}, {cx - s, cy - s}});
    ACanvas.MoveTo(cx + s, cy - s);
    ACanvas.LineTo(cx + s, cy + s + 1);
    ACanvas.MoveTo(cx + s - 1, cy - s);
    ACanvas.LineTo(cx + s - 1, cy + s + 1);
}

void Paint_Rew(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) {
    const auto [cx, cy] = centreOf(ARect);
    const int s = triangleSize(ARect);
    pen(ACanvas, 1);
    // This mirrors Fwd: the tip stops at cx - s + 1, beside the two-column bar at cx - s.
    ACanvas.Polyline({{cx + s, cy - s}, {cx - s + 1, cy}, {cx + s, cy + s}, {cx + s, cy - s}});
    ACanvas.MoveTo(cx - s, cy - s);
    ACanvas.LineTo(cx - s, cy + s + 1);
    ACanvas.MoveTo(cx - s + 1, cy - s);
    ACanvas.LineTo(cx - s + 1, cy + s + 1);
}

void Paint_Slow(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) {
    const auto [cx, cy] = centreOf(ARect);
    const auto [a, b] = barsOf(ARect);
    pen(ACanvas, 1);
    ACanvas.Rectangle(cx - a, cy - a, cx - b, cy + a + 1);
    // The triangle's flat side is on the centre column, b pixels right of the bar's exclusive
    // edge, and its tip lies a + b + 1 pixels to the right.
    ACanvas.Polyline({{cx, cy - a}, {cx + a + b + 1, cy}, {cx, cy + a}, {cx, cy - a}});
}
