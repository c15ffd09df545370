#pragma once

#include <QObject>

#include <functional>

class PageControl;
class QTimer;

// The poll: T_Refresh asks the active player for its status, with the period
// the last answer chose (Main_Settings.n_Key_Press seconds), and blinks the
// Control tab's picture so that a live poll shows: green while requests
// succeed, red while they fail.
class StatePoll : public QObject {
    Q_OBJECT
public:
    // `sendStatus` sends the status request; `tabs` carries the picture.
    StatePoll(PageControl* tabs, std::function<void()> sendStatus, QObject* parent);

    // Applies a pending poll delay to the poll timer.
    void Set_Timer_Refresh();
    void T_RefreshTimer();
    // Stops the poll (a style change, closing).
    void stop();

private:
    PageControl* m_tabs;
    std::function<void()> m_sendStatus;
    QTimer* T_Refresh = nullptr;
};
