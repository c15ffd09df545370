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
    const QRect area = transform.mapRect(QRectF(rect)).toAlignedRect();
    if (area.isEmpty() || !image->rect().contains(area)) {
        return std::nullopt;
    }
    return PaintTarget{image, area};
}
