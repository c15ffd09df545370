#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Paints a widget whose content changes often (the log) at most once a
// period, and never by running other events: whoever changed it is not
// re-entered and the user's input is not held back. The first change holds
// the widget's painting; the event loop's next timer turn after the period
// paints all changes since at once. When the loop has not turned for a whole
// period (long work on the main thread), the next change paints directly.
class HeldPaint final : public QObject {
public:
    static constexpr int kPeriodMs = 50;

    // `apply` (when given) brings changes kept aside into the widget right
    // before each paint that this object lets through.
    explicit HeldPaint(QWidget* widget, int periodMs = kPeriodMs, std::function<void()> apply = {});

    // Before a change of the widget's content.
    void hold();
    // After it: paints now when the hold has lasted a period.
    void changed();

private:
    void paint();

    QWidget* m_widget;
    int m_periodMs;
    std::function<void()> m_apply;
    bool m_held = false;
    QElapsedTimer m_since;
    QTimer m_release;
};
