#include "paint_target.h"

#include <QPaintEngine>
#include <QPainter>

std::optional<PaintTarget> paintTargetOf(const QPainter& painter, const QRect& rect) {
    // A widget's painter is redirected: its engine knows the real device.
    QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const QTransform& transform = painter.deviceTransform();
    if (!device || device->devType() != QInternal::Image || transform.type() > QTransform::TxScale) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(device);
    // At a fractional scale a widget's edge may fall inside a pixel: pixels
    // read back there would be put back blended, not as they were.
    const QRectF mapped = transform.mapRect(QRectF(rect));
    const QRect area = mapped.toAlignedRect();
    if (area.isEmpty() || QRectF(area) != mapped || !image->rect().contains(area)) {
        return std::nullopt;
    }
    return PaintTarget{image, area};
}
