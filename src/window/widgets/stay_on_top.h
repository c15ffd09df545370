#pragma once

#include <QWidget>

// Keeps a top-level window above other windows, or lets it be a normal one.
// A shown window has to be shown again for the change to take effect.
inline void setStayOnTop(QWidget* window, bool on) {
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) {
        return;
    }
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        window->show();
    }
}
