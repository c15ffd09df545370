#pragma once

#include "glyph_canvas.h"

#include <QStringList>

// A canvas that draws nothing and writes down every call, one line each, in
// a compact form such as "LineTo 48 20" or "Pen 2" (tests compare the lines).
// The current position follows the strokes as on a real canvas.
class RecordingCanvas final : public GlyphCanvas {
public:
    explicit RecordingCanvas(const QColor& fontColor = Qt::black) : m_fontColor(fontColor) {}

    QStringList calls() const { return m_calls; }
    // The calls whose line starts with `prefix`.
    QStringList calls(const QString& prefix) const;
    void clear() { m_calls.clear(); }

    QColor fontColor() const override { return m_fontColor; }
    void setPenColor(const QColor& color) override;
    void setPenWidth(int width) override;
    int fontSize() const override { return m_fontSize; }
    void setFontSize(int size) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const QList<QPoint>& points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void AngleArc(int x, int y, int radius, double start, double sweep) override;
    QPoint PenPos() const override { return m_pos; }
    void TextRect(const QRect& rect, int x, int y, const QString& text) override;

    QColor penColor() const { return m_penColor; }
    int penWidth() const { return m_penWidth; }

private:
    void add(const QString& line) { m_calls << line; }

    QColor m_fontColor;
    QColor m_penColor = Qt::black;
    int m_penWidth = 1;
    int m_fontSize = 9;
    QPoint m_pos;
    QStringList m_calls;
};
