#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// The state a pad button is in while its content is painted. No symbol looks
// at it; it is handed on so that a symbol could.
enum class TscsCtrlState { scsNormal, scsHot, scsPressed, scsFocused, scsDisabled };

// The drawing surface of the pad's symbols: a pen with a colour and a width,
// a current position, and the few strokes the symbols are made of.
//
// Coordinates are whole pixels. A shape's right and bottom coordinates are
// exclusive (Rectangle(0, 0, 4, 3) covers the pixels 0..3 by 0..2), and a
// one-pixel line ends just before its last point, so a closed outline does
// not draw its first pixel twice. Wider lines are centred on the points and
// end round. Angles are degrees, counter-clockwise from the positive x axis
// as seen on the screen (90 is straight up).
class GlyphCanvas {
public:
    virtual ~GlyphCanvas() = default;

    // The colour a symbol uses unless it chooses its own: the button's text colour.
    virtual QColor fontColor() const = 0;
    // An invalid colour is "no colour": the strokes move the position only.
    virtual void setPenColor(const QColor& color) = 0;
    virtual void setPenWidth(int width) = 0;
    virtual int fontSize() const = 0;
    // Point size of the font TextRect writes with.
    virtual void setFontSize(int size) = 0;

    virtual void MoveTo(int x, int y) = 0;
    // A line from the current position; the position moves to (x, y).
    virtual void LineTo(int x, int y) = 0;
    // Joins the points in order; neither uses nor moves the current position.
    virtual void Polyline(const QList<QPoint>& points) = 0;
    // Outlines; the inside is left as it is.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // A line from the current position to the arc's start, then the arc
    // counter-clockwise over `sweep` degrees; the position ends at the arc's end.
    virtual void AngleArc(int x, int y, int radius, double start, double sweep) = 0;
    virtual QPoint PenPos() const = 0;
    // `text` written with its top left at (x, y), clipped to `rect`.
    virtual void TextRect(const QRect& rect, int x, int y, const QString& text) = 0;

    // The whole pixel at `angle` degrees on the circle around (x, y).
    static QPoint arcPoint(int x, int y, int radius, double angle);
};
