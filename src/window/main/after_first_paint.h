#pragma once

#include "first_paint_pool.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QWindow;

// Work that is no part of the first paint (the program's icon: a 256-pixel
// picture read and handed to the window system) and runs right after it:
// once the window's first expose has painted it, at the latest
// `windowTimings().iconMs` after the showing (a window shown minimised or
// covered). Until then the global thread pool keeps to one thread.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(std::function<void()> work, QObject* parent);

    // Before the first showing.
    void begin();
    // Once the window is shown: waits for its first expose.
    void watch(QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    std::function<void()> m_work;
    QTimer m_latest;
    QPointer<QWindow> m_window;
    std::optional<FirstPaintPool> m_pool;
};
