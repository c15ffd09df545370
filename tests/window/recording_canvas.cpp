/*
 * Records each drawing call as one text line: the call's name, then its numbers separated by
 * spaces. Setters store their value before recording it, and MoveTo, LineTo and AngleArc also
 * update the position that PenPos returns.
 */
#include "recording_canvas.h"

using namespace Qt::StringLiterals;

namespace {

// Joins the values with single spaces, e.g. {48, 20} gives "48 20".
QString numbers(std::initializer_list<int> values) {
    QStringList parts;
    for (int v : values) {
        parts << QString::number(v);
    }
    return parts.join(u' ');
}

}  // namespace

QStringList RecordingCanvas::calls(const QString& prefix) const {
    QStringList found;
    for (const QString& call : m_calls) {
        // A plain prefix match, so "Line" also matches "LineTo" lines; the recorded order is kept.
        if (call.startsWith(prefix)) {
            found << call;
        }
    }
    return found;
}

void RecordingCanvas::setPenColor(const QColor& color) {
    m_penColor = color;
    // An invalid color is recorded as "none".
    add(u"Color "_s + (color.isValid() ? color.name() : u"none"_s));
}

void RecordingCanvas::setPenWidth(int width) {
    m_penWidth = width;
    add(u"Pen "_s + QString::number(width));
}

void RecordingCanvas::setFontSize(int size) {
    m_fontSize = size;
    add(u"FontSize "_s + QString::number(size));
}

void RecordingCanvas::MoveTo(int x, int y) {
    m_pos = {x, y};
    add(u"MoveTo "_s + numbers({x, y}));
}

void RecordingCanvas::LineTo(int x, int y) {
    m_pos = {x, y};
    add(u"LineTo "_s + numbers({x, y}));
}

void RecordingCanvas::Polyline(const QList<QPoint>& points) {
    QStringList parts;
    for (const QPoint& p : points) {
        parts << numbers({p.x(), p.y()});
    }
    // Points are separated by ", ", e.g. (1,2),(3,4) gives "Polyline 1 2, 3 4".
    add(u"Polyline "_s + parts.join(u", "_s));
}

void RecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) { add(u"Rectangle "_s + numbers({x1, y1, x2, y2})); }

void RecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) { add(u"Ellipse "_s + numbers({x1, y1, x2, y2})); }

void RecordingCanvas::AngleArc(int x, int y, int radius, double start, double sweep) {
    add(u"AngleArc "_s + numbers({x, y, radius}) + u' ' + QString::number(start) + u' ' + QString::number(sweep));
    // The position moves to the arc's end point, at angle start + sweep.
    m_pos = arcPoint(x, y, radius, start + sweep);
}

void RecordingCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
    // QRect's right and bottom are inclusive, so one is added: QRect(10, 20, 30, 5) is recorded as
    // "10 20 40 25".
    add(u"TextRect "_s + numbers({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1, x, y}) + u' ' + text);
}
