#pragma once

#include "glyph_canvas.h"

#include <QPen>

class QPainter;
class QPainterPath;

// The symbols' canvas on a QPainter. The painter's pen colour when the canvas
// is made is the font colour. Coordinates are taken as logical pixels, so the
// painter's device-pixel ratio scales every stroke and the symbol is drawn at
// the screen's full resolution, never blown up from a small picture.
class PainterCanvas final : public GlyphCanvas {
public:
    explicit PainterCanvas(QPainter& painter);

    QColor fontColor() const override { return m_fontColor; }
    void setPenColor(const QColor& color) override { m_penColor = color; }
    void setPenWidth(int width) override { m_penWidth = width; }
    int fontSize() const override { return m_fontSize; }
    void setFontSize(int size) override { m_fontSize = size; }

    void MoveTo(int x, int y) override { m_pos = {x, y}; }
    void LineTo(int x, int y) override;
    void Polyline(const QList<QPoint>& points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void AngleArc(int x, int y, int radius, double start, double sweep) override;
    QPoint PenPos() const override { return m_pos; }
    void TextRect(const QRect& rect, int x, int y, const QString& text) override;

private:
    // Widths below 1 draw as 1, like a hairline.
    int width() const { return qMax(1, m_penWidth); }
    // Where the stroke of a whole-pixel coordinate runs, so that a line of an
    // odd width covers whole pixels and one of an even width lies between
    // them: crisp edges at every whole device-pixel ratio.
    double offset() const { return width() % 2 == 1 ? 0.5 : 0.0; }
    QPointF at(QPoint p) const { return {p.x() + offset(), p.y() + offset()}; }
    // A rectangle's outline path: right and bottom exclusive.
    QRectF frame(int x1, int y1, int x2, int y2) const;
    void stroke(const QPainterPath& path);
    // Draws the outline of a rectangle or (round) an ellipse on `shape`.
    void outline(const QRectF& shape, bool round);

    QPainter& m_painter;
    QColor m_fontColor;
    QColor m_penColor;
    int m_penWidth = 1;
    int m_fontSize;
    QPoint m_pos;
};
