/*
 * Draws the pad's 24 key symbols. A fixed table maps each button name to a TPadGlyphs member, and
 * Install_Pad_Glyphs looks these up by name. The six transport keys hand off to the glyph_painters
 * functions, with the playback state read from Main_Settings. The other keys compute their sizes
 * from the key's width and height with R and T and draw directly. Left and Right take their
 * position from the Left key's size, through the function given to the constructor, and Mute reads
 * the mute setting each time it paints.
 */
#include "pad_glyphs.h"

#include <algorithm>

#include "glyph_math.h"
#include "glyph_painters.h"
#include "main_settings.h"

#include <array>

using namespace Qt::StringLiterals;
using glyph_math::R;
using glyph_math::T;

namespace {

// The red of Power and Record.
const QColor kRed(255, 0, 0);

// Each symbol that calls this starts from the button's text colour. Power and Record skip it and
// set kRed themselves, and Return and Setup set the colour directly.
void pen(GlyphCanvas& canvas, int width) {
    canvas.setPenColor(canvas.fontColor());
    canvas.setPenWidth(width);
}

struct Entry {
    const char16_t* name;
    TPadGlyphs::Handler handler;
};

// buttonNames returns the names in this order. If a name were listed twice, handlerFor would
// resolve it to its first entry.
const std::array<Entry, 24> kHandlers{{
    {u"scB_Play", &TPadGlyphs::scB_PlayPaintContent},     {u"scB_Pause", &TPadGlyphs::scB_PausePaintContent},
    {u"scB_Stop", &TPadGlyphs::scB_StopPaintContent},     {u"scB_Fwd", &TPadGlyphs::scB_FwdPaintContent},
    {u"scB_Rew", &TPadGlyphs::scB_RewPaintContent},       {u"scB_Slow", &TPadGlyphs::scB_SlowPaintContent},
    {u"scB_Up", &TPadGlyphs::scB_UpPaintContent},         {u"scB_Down", &TPadGlyphs::scB_DownPaintContent},
    {u"scB_Left", &TPadGlyphs::scB_LeftPaintContent},     {u"scB_Right", &TPadGlyphs::scB_RightPaintContent},
    {u"scB_Prev", &TPadGlyphs::scB_PrevPaintContent},     {u"scB_Next", &TPadGlyphs::scB_NextPaintContent},
    {u"scB_m_10", &TPadGlyphs::scB_m_10PaintContent},     {u"scB_p_10", &TPadGlyphs::scB_p_10PaintContent},
    {u"scB_Eject", &TPadGlyphs::scB_EjectPaintContent},   {u"scB_Home", &TPadGlyphs::scB_HomePaintContent},
    {u"scB_Info", &TPadGlyphs::scB_InfoPaintContent},     {u"scB_Mute", &TPadGlyphs::scB_MutePaintContent},
    {u"scB_Mode", &TPadGlyphs::scB_ModePaintContent},     {u"scB_PopMenu", &TPadGlyphs::scB_PopMenuPaintContent},
    {u"scB_Power", &TPadGlyphs::scB_PowerPaintContent},   {u"scB_Record", &TPadGlyphs::scB_RecordPaintContent},
    {u"scB_Return", &TPadGlyphs::scB_ReturnPaintContent}, {u"scB_Setup", &TPadGlyphs::scB_SetupPaintContent},
}};

// The shared sizes of Prev, Next, -10 and +10: two triangles (or a triangle
// and a chevron) between the top edge t + 3 and the bottom edge 2t + 1.
// They are drawn from the key's height; on the half-width keys a key taller
// than 1.2 times its width would push the second shape past the key's right
// edge, so the height taken is at most that, and the shapes are moved down
// by half of what was left out to stay centred.
struct Doubles {
    int t;
    int top;
    int bottom;
    int ym;  // the tips' line
    int b;   // a triangle's depth
    int a;
};

Doubles doublesOf(const QRect& area) {
    // Example: a key 40 wide and 60 tall gives H = min(60, R(48)) = 48 and dy = 6. A 40 by 40 key
    // keeps H = 40 and dy = 0.
    const int H = std::min(area.height(), R(area.width() * 1.2));
    const int dy = (area.height() - H) / 2;
    // For the 40 by 60 key: t = 16, top = 25, bottom = 39, ym = R(27) - 1 + 6 = 32 (midway between
    // top and bottom), b = R(12.31) = 12 and a = R(5.33) = 5.
    const int t = R(H / 3.0);
    return {t, t + 3 + dy, 2 * t + 1 + dy, R(t + 3 + t / 2.0) - 1 + dy, R(t / 1.3), R(t / 3.0)};
}

}  // namespace

// The function is called at every Left or Right paint, so those symbols follow the Left key's size
// as it changes.
TPadGlyphs::TPadGlyphs(std::function<QSize()> leftButtonSize) : m_leftButtonSize(std::move(leftButtonSize)) {}

QStringList TPadGlyphs::buttonNames() {
    QStringList names;
    for (const Entry& entry : kHandlers) {
        names << QString::fromUtf16(entry.name);
    }
    return names;
}

// A name not in the table gives nullptr; Install_Pad_Glyphs only asks for names taken from
// buttonNames.
TPadGlyphs::Handler TPadGlyphs::handlerFor(const QString& buttonName) {
    for (const Entry& entry : kHandlers) {
        if (buttonName == QStringView(entry.name)) {
            return entry.handler;
        }
    }
    return nullptr;
}

void TPadGlyphs::scB_PlayPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const {
    // The playback state is read at each paint, so the thicker outline follows the setting
    // whenever the key repaints.
    Paint_Play(ACanvas, ARect, AState, Main_Settings.s_Playback_State);
}

void TPadGlyphs::scB_PausePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const {
    Paint_Pause(ACanvas, ARect, AState, Main_Settings.s_Playback_State);
}

void TPadGlyphs::scB_StopPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const {
    Paint_Stop(ACanvas, ARect, AState);
}

void TPadGlyphs::scB_FwdPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const {
    Paint_Fwd(ACanvas, ARect, AState);
}

void TPadGlyphs::scB_RewPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const {
    Paint_Rew(ACanvas, ARect, AState);
}

void TPadGlyphs::scB_SlowPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const {
    Paint_Slow(ACanvas, ARect, AState);
}

void TPadGlyphs::scB_UpPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int W = ARect.width();
    const int H = ARect.height();
    const int x0 = R(W / 2.0);
    // With a height of 60: y0 = R(30 - 24 / 2.5) = R(20.4) = 20 and d = 10, so the arms run from
    // (x0, 20) down to y 30.
    const int y0 = R(R(H / 2.0) - R(H / 2.5) / 2.5);
    const int d = R(R(H / 2.0) / 3.0);
    pen(ACanvas, 2);
    ACanvas.MoveTo(x0, y0);
    ACanvas.LineTo(x0 - d, y0 + d);
    ACanvas.MoveTo(x0, y0);
    ACanvas.LineTo(x0 + d, y0 + d);
}

void TPadGlyphs::scB_DownPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int W = ARect.width();
    const int H = ARect.height();
    const int x0 = R(W / 2.0);
    // This mirrors Up about the middle. With a height of 60, y0 = R(30 + 9.6) = 40 and d = R(29 /
    // 3) = 10, so the arms rise from 40 to 30.
    const int y0 = R(R(H / 2.0) + R(H / 2.5) / 2.5);
    const int d = R(R(H / 2.0 - 1) / 3.0);
    pen(ACanvas, 2);
    ACanvas.Polyline({{x0 - d, y0 - d}, {x0, y0}, {x0 + d, y0 - d}});
}

void TPadGlyphs::scB_LeftPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const QSize left = m_leftButtonSize();
    const int H = ARect.height();
    // The position comes from the Left key's size, not from ARect, so Left and Right share x0 and
    // y0. Only the offset R(H / 2.5) uses this key's height.
    const int x0 = R(left.width() / 2.0 - R(H / 2.5) / 2.0);
    const int y0 = R(left.height() / 2.0 - 1);
    const int d = R(R(left.height() / 2.0) / 3.0);
    pen(ACanvas, 2);
    ACanvas.Polyline({{x0 + d, y0 + d}, {x0, y0}, {x0 + d, y0 - d}});
}

void TPadGlyphs::scB_RightPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const QSize left = m_leftButtonSize();
    const int H = ARect.height();
    const int x0 = R(left.width() / 2.0 - R(H / 2.5) / 2.0);
    const int y0 = R(left.height() / 2.0 - 1);
    const int d = R(R(left.height() / 2.0) / 3.0);
    // x0 already has k / 2 taken off, so the tip here lands at x0 + k, about k / 2 right of the
    // Left key's middle. Example: Left key 40 by 60 gives k = 24, x0 = 8 and the tip at 32.
    const int k = R(H / 2.5);
    pen(ACanvas, 2);
    ACanvas.Polyline({{x0 + k - d, y0 + d}, {x0 + k, y0}, {x0 + k - d, y0 - d}});
}

void TPadGlyphs::scB_PrevPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const Doubles q = doublesOf(ARect);
    // xa is the flat side of the left triangle. The right triangle's tip touches it on the ym
    // line. For 40 by 60: x1 = R(16 - 8) = 8 and xa = 8 + 5 + 12 - 1 = 24, so the shapes span x 12
    // to 36.
    const int x1 = R(ARect.width() / 2.5 - q.t / 2.0);
    const int xa = x1 + q.a + q.b - 1;
    pen(ACanvas, 1);
    ACanvas.MoveTo(xa, q.top);
    ACanvas.LineTo(xa - q.b, q.ym);
    ACanvas.LineTo(xa, q.bottom);
    ACanvas.LineTo(xa, q.top);
    ACanvas.MoveTo(xa + q.b, q.top);
    ACanvas.LineTo(xa, q.ym);
    ACanvas.LineTo(xa + q.b, q.bottom);
    ACanvas.LineTo(xa + q.b, q.top);
}

void TPadGlyphs::scB_NextPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const Doubles q = doublesOf(ARect);
    // The first triangle's flat side is at x1 and its tip at x1 + b, on the second triangle's flat
    // side. For 40 by 60, x1 = R(12.05) = 12, so the shapes span 12 to 36, the same as Prev.
    const int x1 = R(ARect.width() / 2.1 - q.t / 2.0 + 1);
    pen(ACanvas, 1);
    ACanvas.MoveTo(x1, q.top);
    ACanvas.LineTo(x1 + q.b, q.ym);
    ACanvas.LineTo(x1, q.bottom);
    ACanvas.LineTo(x1, q.top);
    ACanvas.MoveTo(x1 + q.b, q.top);
    ACanvas.LineTo(x1 + 2 * q.b, q.ym);
    ACanvas.LineTo(x1 + q.b, q.bottom);
    ACanvas.LineTo(x1 + q.b, q.top);
}

void TPadGlyphs::scB_m_10PaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const Doubles q = doublesOf(ARect);
    const int x1 = R(ARect.width() / 2.2 - q.t / 2.0);
    // A two-pixel chevron with its tip b left of xa, then a one-pixel triangle whose flat side is
    // a fixed 7 pixels right of xa, whatever the key's size.
    const int xa = x1 + q.a + q.b - 1;
    pen(ACanvas, 2);
    ACanvas.Polyline({{xa, q.top}, {xa - q.b, q.ym}, {xa, q.bottom}});
    ACanvas.setPenWidth(1);
    ACanvas.Polyline({{xa + 7, q.top}, {xa + 7 - q.b, q.ym}, {xa + 7, q.bottom}, {xa + 7, q.top}});
}

void TPadGlyphs::scB_p_10PaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const Doubles q = doublesOf(ARect);
    // This mirrors -10: a one-pixel triangle pointing right with its flat side at x1, then a
    // two-pixel chevron whose open end is 7 pixels further right.
    const int x1 = R(ARect.width() / 2.0 - q.t / 2.0);
    pen(ACanvas, 1);
    ACanvas.Polyline({{x1, q.top}, {x1 + q.b, q.ym}, {x1, q.bottom}, {x1, q.top}});
    ACanvas.setPenWidth(2);
    ACanvas.Polyline({{x1 + 7, q.top}, {x1 + 7 + q.b, q.ym}, {x1 + 7, q.bottom}});
}

void TPadGlyphs::scB_EjectPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int x0 = R(ARect.width() / 2.0);
    // With a height of 60: u = 17, w = 11, h = R(14.17) = 14 and g = R(6.8) = 7. The apex is at y
    // 17, the base at y 31, and the bar starts at y 36.
    const int u = R(ARect.height() / 3.5);
    const int w = R(u / 1.5);
    const int h = R(u / 1.2);
    const int g = R(u / 2.5);
    pen(ACanvas, 1);
    // The bar's right edge x0 + w + 1 is exclusive, so the bar covers x0 - w to x0 + w, as wide as
    // the triangle's base.
    ACanvas.Rectangle(x0 - w, 2 * u + 2, x0 + w + 1, 2 * u + g + 2);
    ACanvas.MoveTo(x0, u);
    ACanvas.LineTo(x0 + w, u + h);
    ACanvas.LineTo(x0 - w, u + h);
    ACanvas.LineTo(x0, u);
}

void TPadGlyphs::scB_HomePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int H = ARect.height();
    const int x0 = R(ARect.width() / 2.0);
    const int t = R(H / 3.0);
    const int e = R(t / 1.2);
    // With a height of 60: t = 20, e = R(16.67) = 17, y0 = R(15.67) = 16 and floor = 16 + 17 + 20
    // - 3 = 50, so the roof's apex is at y 16 and its slopes end at y 33.
    const int y0 = R(R(H / 2.0) - 1 - t / 1.5);
    const int floor = y0 + e + t - 3;
    pen(ACanvas, 2);
    ACanvas.MoveTo(x0, y0);
    ACanvas.LineTo(x0 - e, y0 + e);
    // The walls hang from where the roof slopes end.
    ACanvas.setPenWidth(1);
    // PenPos is the left slope's end (x0 - e, y0 + e). The wall starts 4 pixels right of it and 3
    // up; the right wall below uses 4 left and 4 up.
    QPoint p = ACanvas.PenPos();
    ACanvas.MoveTo(p.x() + 4, p.y() - 3);
    ACanvas.LineTo(p.x() + 4, floor);
    ACanvas.setPenWidth(2);
    ACanvas.MoveTo(x0, y0);
    ACanvas.LineTo(x0 + e, y0 + e);
    ACanvas.setPenWidth(1);
    p = ACanvas.PenPos();
    ACanvas.MoveTo(p.x() - 4, p.y() - 4);
    ACanvas.LineTo(p.x() - 4, floor);
    ACanvas.MoveTo(x0 + e - 3, floor);
    ACanvas.LineTo(x0 - e + 2, floor);
    ACanvas.Rectangle(x0 - 5, y0 + t - 2, x0 + 6, y0 + t + e - 2);
}

void TPadGlyphs::scB_InfoPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int H = ARect.height();
    const int q = R(H / 4.0);
    const int xi = R(ARect.width() / 2.0) + 2;
    // With a height of 60: q = 15 and yi = R(22.5) - 2 = 22 - 2 = 20, the half rounding to even.
    // The dot spans yi ± 2 and the stem runs from y 25 to 40.
    const int yi = R(H / 2.0 - q / 2.0) - 2;
    pen(ACanvas, 2);
    ACanvas.MoveTo(xi, yi);
    ACanvas.Ellipse(xi - 2, yi - 2, xi + 2, yi + 2);
    ACanvas.setPenWidth(4);
    ACanvas.MoveTo(xi, yi + 5);
    ACanvas.LineTo(xi, yi + 5 + q);
}

void TPadGlyphs::scB_MutePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int H = ARect.height();
    const int q = R(H / 4.0);
    const int k = R(q / 3.0);
    const int m = R(q / 2.0);
    // For 40 by 60: q = 15, k = 5, m = R(7.5) = 8, cy = 31, xs = 15, yu = R(11.5) = 12 and yl =
    // R(50.5) = 50. The box is then x 10 to 20 and y 23 to 39.
    const int cy = R(H / 2.0) + 1;
    const int xs = R(ARect.width() / 2.0) - k;
    const int yu = R(cy - 1.3 * q);
    const int yl = R(cy + 1.3 * q);
    pen(ACanvas, 1);
    ACanvas.Rectangle(xs - k, cy - m, xs + k, cy + m);
    ACanvas.MoveTo(xs + k, cy - m);
    ACanvas.LineTo(xs + q, yu);
    // The cone's upper end is kept so that the closing line can run back to it after the lower
    // slope.
    const QPoint upperEnd = ACanvas.PenPos();
    ACanvas.MoveTo(xs + k, cy + m);
    ACanvas.LineTo(xs + q, yl);
    ACanvas.LineTo(upperEnd.x(), upperEnd.y());
    // With n_Volume_Mute at 0, two arcs are drawn to the right of the cone; any other value draws
    // a two-pixel cross instead.
    if (Main_Settings.n_Volume_Mute == 0) {
        // Each wave starts at its lowest point, so no lead-in line shows.
        const int xw = xs + 4 * k;
        const int r1 = R(H / 13.0);
        // With a height of 60, r1 = R(4.62) = 5 and r2 = R(12.31) = 12. Sweeping 180 degrees
        // counter-clockwise from 270 traces each circle's right half, from bottom to top.
        const int r2 = R(H / 4.875);
        ACanvas.MoveTo(xw, cy + r1);
        ACanvas.AngleArc(xw, cy, r1, 270, 180);
        ACanvas.MoveTo(xw, cy + r2);
        ACanvas.AngleArc(xw, cy, r2, 270, 180);
    } else {
        ACanvas.setPenWidth(2);
        // For 40 by 60: xc = 40, so the cross spans x 35 to 50 and y 23 to 39.
        const int xc = xs + 5 * k;
        ACanvas.MoveTo(xc - k, cy - m);
        ACanvas.LineTo(xc + 2 * k, cy + m);
        ACanvas.MoveTo(xc - k, cy + m);
        ACanvas.LineTo(xc + 2 * k, cy - m);
    }
}

void TPadGlyphs::scB_ModePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int H = ARect.height();
    const int x0 = R(ARect.width() / 2.0);
    // With a height of 40: hw = R(33 / 2) = R(16.5) = 16, the half rounding to even, and hh =
    // R(10) = 10. The outline is then x0 ± 16 by y0 ± 10, and the bar lies 4 pixels below it.
    const int hw = R(R(H / 1.2) / 2.0);
    const int y0 = R(H / 2.0);
    const int hh = R(R(H / 2.0) / 2.0);
    pen(ACanvas, 1);
    ACanvas.Rectangle(x0 - hw, y0 - hh, x0 + hw, y0 + hh);
    ACanvas.setPenWidth(2);
    ACanvas.MoveTo(x0 - hw + 5, y0 + hh + 4);
    ACanvas.LineTo(x0 + hw - 6, y0 + hh + 4);
}

void TPadGlyphs::scB_PopMenuPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int h2 = R(ARect.height() / 2.0);
    // For 40 by 40: h2 = 20, x1 = 12, y1 = R(13.75) = 14 and g = 5, giving four 20-pixel lines at
    // y 14, 19, 24 and 29.
    const int x1 = R(ARect.width() / 2.0 - h2 / 2.0) + 2;
    const int y1 = R(h2 - h2 / 3.2);
    const int g = R(h2 / 4.0);
    pen(ACanvas, 2);
    for (int i = 0; i < 4; ++i) {
        ACanvas.MoveTo(x1, y1 + i * g);
        ACanvas.LineTo(x1 + h2, y1 + i * g);
    }
}

void TPadGlyphs::scB_PowerPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int H = ARect.height();
    const int cx = R(ARect.width() / 2.0);
    const int cy = R(H / 2.0) + 2;
    // With a height of 60, r = R(27 / 2) = R(13.5) = 14. The arc runs from 139 degrees round to 47
    // degrees, leaving a gap near the top for the stem drawn from cy - 5 upward.
    const int r = R(R(H / 2.2) / 2.0);
    ACanvas.setPenWidth(5);
    // This starts the position near the arc's 139-degree start, so the lead-in line that AngleArc
    // draws is short.
    ACanvas.MoveTo(cx - r + 2, cy - r + 4);
    ACanvas.setPenColor(kRed);
    ACanvas.AngleArc(cx, cy, r, 139, 268);
    ACanvas.setPenWidth(5);
    ACanvas.setPenColor(kRed);
    ACanvas.MoveTo(cx, cy - 5);
    ACanvas.LineTo(cx, cy - r - 2);
}

void TPadGlyphs::scB_RecordPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int x0 = R(ARect.width() / 2.0);
    // This uses the same centre as Power, 2 pixels below the middle. With a height of 60, the pen
    // is 15 wide on a ring 6 across.
    const int yc = R(ARect.height() / 2.0) + 2;
    ACanvas.setPenWidth(1);
    ACanvas.setPenColor(kRed);
    // So wide a pen turns the small ring into a disc.
    ACanvas.setPenWidth(R(R(ARect.height() / 2.0) / 2.0));
    ACanvas.Ellipse(x0 - 3, yc - 3, x0 + 3, yc + 3);
}

void TPadGlyphs::scB_ReturnPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int W = ARect.width();
    const int H = ARect.height();
    const int cx = T(W / 2.0) + 1;
    const int cy = T(H / 2.0) + 1;
    const int r = R(R(H / 2.2) / 2.0);
    const int a = R(H / 8.0);
    // With a height of 60: r = 14, a = R(7.5) = 8 and e = R(1.33) = 1.
    const int e = R(H / 45.0);
    // An invisible first arc only brings the position to the 210-degree
    // point, where the visible arc's short lead-in starts.
    ACanvas.setPenWidth(0);
    ACanvas.setPenColor(QColor());
    ACanvas.MoveTo(cx - r, cy);
    ACanvas.setPenWidth(0);
    ACanvas.AngleArc(cx, cy, r, 180, 30);
    ACanvas.setPenWidth(1);
    ACanvas.setPenColor(ACanvas.fontColor());
    // The visible arc starts at 215 degrees and sweeps 290, ending at 145 degrees, up and to the
    // left. The lead-in from the 210-degree point is drawn with this pen.
    ACanvas.AngleArc(cx, cy, r, 215, 290);
    ACanvas.setPenWidth(1);
    // p is the arc's end. The two strokes from one pixel right of it form the arrowhead, one
    // towards the circle's left edge and one a pixels to the right.
    const QPoint p = ACanvas.PenPos();
    ACanvas.MoveTo(p.x() + 1, p.y());
    ACanvas.LineTo(R(W / 2.0) - r + 1, p.y() - a + 1);
    ACanvas.MoveTo(p.x() + 1, p.y());
    ACanvas.LineTo(p.x() + a, p.y() - e + 1);
}

void TPadGlyphs::scB_SetupPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState) const {
    const int H = ARect.height();
    const int g = R(H / 2.2);
    const int xm = R(ARect.width() / 2.0);
    const int cy = R(H / 2.0) + 2;
    const int rc = R(g / 4.0);
    const int gx = xm - R(rc * 3.8);
    const int gy = cy;
    const int o = R(g / 1.9);
    // With a height of 60: g = 27, rc = R(6.75) = 7, o = R(14.21) = 14, s = 3, s2 = R(1.5) = 2, tw
    // = R(5.4) = 5 and th = R(2.5) = 2, each half rounding to even.
    const int s = R(g / 9.0);
    const int s2 = R(s / 2.0);
    const int tw = R(s * 1.8);
    const int th = R(tw / 2.0);
    // For o = 14, d = R(9.9) = 10. The slanted teeth are placed around the points (gx ± d, gy ±
    // d).
    const int d = R(o * 0.7071067811865476);

    ACanvas.setPenWidth(1);
    ACanvas.setPenColor(ACanvas.fontColor());
    // The position starts on the hub's 0-degree point, so AngleArc's lead-in line has no length.
    ACanvas.MoveTo(gx + rc, gy);
    ACanvas.AngleArc(gx, gy, rc, 0, 360);

    // The rim with its eight teeth, one connected line; `step` goes on from
    // the current position.
    const auto to = [&ACanvas](int x, int y) { ACanvas.LineTo(x, y); };
    const auto step = [&ACanvas](int dx, int dy) {
        const QPoint p = ACanvas.PenPos();
        ACanvas.LineTo(p.x() + dx, p.y() + dy);
    };
    ACanvas.MoveTo(gx + o, gy - th);
    to(gx + o + tw, gy - th);  // right tooth
    to(gx + o + tw, gy + s);
    to(gx + o, gy + s);
    to(gx + d + s2 - 1, gy + d - s2 + 1);  // lower right tooth
    // Each slanted tooth is three diagonal steps of s pixels, taken from wherever the previous
    // line ended.
    step(+s, +s);
    step(-s, +s);
    step(-s, -s);
    to(gx + th, gy + o);  // bottom tooth
    to(gx + th, gy + o + s);
    to(gx - s, gy + o + s);
    to(gx - s, gy + o);
    to(gx - d + s2 - 1, gy + d + s2 - 1);  // lower left tooth
    step(-s, +s);
    step(-s, -s);
    step(+s, -s);
    to(gx - o, gy + th);  // left tooth
    to(gx - o - tw, gy + th);
    to(gx - o - tw, gy - s);
    to(gx - o, gy - s);
    to(gx - d - s2 + 1, gy - d + s2 - 1);  // upper left tooth
    step(-s, -s);
    step(+s, -s);
    step(+s, +s);
    to(gx - s2, gy - o);  // top tooth
    to(gx - s2, gy - o - s - 1);
    to(gx + s, gy - o - s - 1);
    to(gx + s, gy - o);
    to(gx + d - s2 + 1, gy - d - s2 + 1);  // upper right tooth
    step(+s, -s);
    step(+s, +s);
    step(-s, +s);
    to(gx + o, gy - th);  // closing

    ACanvas.setPenWidth(1);
    ACanvas.setFontSize(10);
    // The label's left edge is just right of the key's middle, and the gear sits R(3.8 rc) to the
    // left of the middle. The label's top is one pixel less than the font size above cy, and the
    // text is clipped to the whole key.
    ACanvas.TextRect(ARect, xm + 1, cy - ACanvas.fontSize() + 1, u"Setup"_s);
}
