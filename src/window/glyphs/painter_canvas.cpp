#include "painter_canvas.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Half a pixel along the line from `a` to `b`, measured on its longer axis:
// moving a one-pixel line back by this makes it cover its first pixel whole
// and stop just before its last one.
QPointF halfStep(QPoint a, QPoint b) {
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    const int longer = std::max(std::abs(dx), std::abs(dy));
    if (longer == 0) {
        return {};
    }
    return {0.5 * dx / longer, 0.5 * dy / longer};
}

}  // namespace

QPoint GlyphCanvas::arcPoint(int x, int y, int radius, double angle) {
    const double rad = angle * M_PI / 180.0;
    return {x + int(std::lround(radius * std::cos(rad))), y - int(std::lround(radius * std::sin(rad)))};
}

PainterCanvas::PainterCanvas(QPainter& painter)
    : m_painter(painter),
      m_fontColor(painter.pen().color()),
      m_penColor(m_fontColor),
      m_fontSize(painter.font().pointSize() > 0 ? painter.font().pointSize() : 9) {
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setBrush(Qt::NoBrush);
}

void PainterCanvas::stroke(const QPainterPath& path) {
    if (!m_penColor.isValid()) {
        return;
    }
    QPen pen(m_penColor, width());
    // A hairline ends flat where its last pixel begins; wider lines end
    // round, centred on their points.
    pen.setCapStyle(width() == 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(width() == 1 ? Qt::MiterJoin : Qt::RoundJoin);
    m_painter.strokePath(path, pen);
}

void PainterCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (to != m_pos) {
        Polyline({m_pos, to});
    }
    m_pos = to;
}

void PainterCanvas::Polyline(const QList<QPoint>& points) {
    if (points.size() < 2) {
        return;
    }
    QPainterPath path;
    if (width() == 1) {
        path.moveTo(at(points.first()) - halfStep(points[0], points[1]));
        for (qsizetype i = 1; i + 1 < points.size(); ++i) {
            path.lineTo(at(points[i]));
        }
        path.lineTo(at(points.last()) - halfStep(points[points.size() - 2], points.last()));
    } else {
        path.moveTo(at(points.first()));
        for (qsizetype i = 1; i < points.size(); ++i) {
            path.lineTo(at(points[i]));
        }
    }
    stroke(path);
}

QRectF PainterCanvas::frame(int x1, int y1, int x2, int y2) const {
    const QRect r = QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized();
    // normalized() keeps both corners inside: the far edge is one pixel in.
    return {r.left() + offset(), r.top() + offset(), double(r.width() - 2), double(r.height() - 2)};
}

void PainterCanvas::outline(const QRectF& shape, bool round) {
    const double half = width() / 2.0;
    QPainterPath path;
    // A pen as wide as the shape covers its inside too (a small ring becomes
    // a disc): fill what the pen covers rather than stroke it, which would
    // leave a hole in the middle.
    if (half >= std::min(shape.width(), shape.height()) / 2.0) {
        if (!m_penColor.isValid()) {
            return;
        }
        const QRectF covered = shape.adjusted(-half, -half, half, half);
        if (round) {
            path.addEllipse(covered);
        } else {
            path.addRoundedRect(covered, half, half);
        }
        m_painter.fillPath(path, m_penColor);
        return;
    }
    if (round) {
        path.addEllipse(shape);
    } else {
        path.addRect(shape);
    }
    stroke(path);
}

void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 == x2 || y1 == y2) {
        return;
    }
    outline(frame(x1, y1, x2, y2), false);
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x1 == x2 || y1 == y2) {
        return;
    }
    outline(frame(x1, y1, x2, y2), true);
}

void PainterCanvas::AngleArc(int x, int y, int radius, double start, double sweep) {
    const QPointF centre = at({x, y});
    const double rad = start * M_PI / 180.0;
    QPainterPath path;
    path.moveTo(at(m_pos));
    path.lineTo(centre + QPointF(radius * std::cos(rad), -radius * std::sin(rad)));
    if (radius > 0) {
        path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius), start, sweep);
    }
    stroke(path);
    m_pos = arcPoint(x, y, radius, start + sweep);
}

void PainterCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
    m_painter.save();
    m_painter.setClipRect(rect, Qt::IntersectClip);
    QFont font = m_painter.font();
    font.setPointSize(m_fontSize);
    m_painter.setFont(font);
    m_painter.setPen(m_fontColor);
    m_painter.drawText(QRect(x, y, 10000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    m_painter.restore();
}
