#pragma once

#include <QObject>

class ControlPad;
class QMainWindow;
class QTimer;
class StatusPanels;
class SwitchButton;

// The main window's geometry: the pad laid out by the window's height, the
// log window glued to its left edge, the log window hidden over a maximise and
// back after it, mini mode, and the status bar's panel widths. The layout and
// the gluing run 100 ms after the last move or resize of either window (T_Move).
class WindowLayout : public QObject {
    Q_OBJECT
public:
    // `showLog` is the log window's switch, which a maximise turns off and
    // the restore on again.
    WindowLayout(QMainWindow* window, ControlPad* pad, StatusPanels* statusBar, SwitchButton* showLog, QObject* parent);

    // Lays the pad out for the first time, before the window appears.
    void firstShow();

    // Either window moved or was resized: the layout follows 100 ms after the last.
    void MoveMessage();
    // The main window was resized; its status bar's panels fit at once.
    void FormCanResize();
    // The main window's state changed (maximise, restore).
    void FormResize();
    void T_MoveTimer();
    // Glues a shown log window to the main window's left edge (the argument
    // is not used).
    void Form_Move(int n_pPar);
    // Lays the pad out for the window's height, unless it already is.
    void Control_Main_GridPanel();
    void scGPS_Mini_ControlChangeState(bool on);
    void scGPS_GlueChangeState(bool on);

    // Stops the layout timer (closing).
    void stop();

private:
    QMainWindow* m_window;
    ControlPad* m_pad;
    StatusPanels* m_statusBar;
    SwitchButton* m_showLog;
    QTimer* T_Move = nullptr;
    // The window height the pad was last laid out for.
    int m_laidOutHeight = 0;
    // Whether that layout made room for the open text panel.
    bool m_laidOutForTextPanel = false;
    // 1 while the log window waits to come back after a maximise.
    int m_maximiseMark = 0;
    bool m_wasMaximised = false;
};
