#pragma once

#include <QObject>

class QWidget;

// While a control of the Settings tab has the keyboard focus (after a click
// on it, or Tab), the plain keys are its own: no shortcut of the pad takes
// them to the player. Space and Enter toggle a switch or press a button, the
// arrows and letters move in a list, Esc sends nothing. The function keys,
// the media keys and the Ctrl, Alt and Shift shortcuts still work.
class SettingsKeys final : public QObject {
public:
    // Watches the application's keys for the Settings tab `tab`.
    SettingsKeys(QWidget* tab, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control of the tab that has the keyboard focus, or null.
    QWidget* focusedControl() const;

    QWidget* m_tab;
};
