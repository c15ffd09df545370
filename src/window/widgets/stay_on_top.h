#pragma once

#include <QWidget>
#include <QWindow>

// Keeps a top-level window above other windows, or lets it be a normal one.
// A window that has its native window is changed in place, where it stands:
// QWidget::setWindowFlag would destroy the native window and make a new one,
// hidden and shown again. That moves the focus to whichever window shows
// last, hides the windows this one owns, and can leave the desktop's focus on
// the new window while the application takes no window for the active one
// (the keyboard's actions then stay off).
inline void setStayOnTop(QWidget* window, bool on) {
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) {
        return;
    }
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* native = window->windowHandle()) {
        window->overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        window->setWindowFlags(flags);  // taken when the native window is made
    }
}
