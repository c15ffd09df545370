#pragma once

#include "win_restorer.h"

class QWidget;

// Lets the settings store place a top-level widget. The section is the
// widget's objectName. Left and top are the frame's position, width and
// height the window's own size, so that a restore gives back what was saved
// whatever frame the desktop draws. A saved place mostly off the screens
// comes back on the nearest one (Fit_On_Screens).
class WidgetPlacement final : public IPlacedWindow {
public:
    explicit WidgetPlacement(QWidget* widget) : m_widget(widget) {}

    QString sectionName() const override;
    bool isShown() const override;
    QRect bounds() const override;
    void setBounds(const QRect& bounds) override;
    TWindowState placementState() const override;
    void setPlacementState(TWindowState state) override;

private:
    QWidget* m_widget;
};
