#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace fixture {

// The paints another widget gets, and their regions together.
class PaintRecorder : public QObject {
public:
    // Not a child of the widget: a child's arrival is an event to it.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

}  // namespace fixture
