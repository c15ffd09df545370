#pragma once

#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

// A widget whose picture shows a value that its painting reads (the Play
// key's symbol shows the playback state): asked to show the value, it is
// painted again only when the value differs from the one its whole face was
// last painted with. A poll answer that changed nothing then costs no paint.
// A paint of part of the face with another value leaves the face's value
// unknown, so the next request paints it whole.
class PaintedValue final : public QObject {
public:
    // Lives as long as `widget`; `value` reads what the painting reads.
    PaintedValue(QWidget* widget, std::function<QVariant()> value);

    // Paints the widget at once (QWidget::repaint) when it may show another value.
    void repaintIfChanged();
    // Schedules a paint (QWidget::update) when it may show another value.
    void updateIfChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool changed() const;

    QWidget* m_widget;
    std::function<QVariant()> m_value;
    std::optional<QVariant> m_painted;  // empty: not known
};
