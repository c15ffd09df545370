#pragma once

#include <QObject>

#include <functional>

class PageControl;
class QTimer;

// The poll: T_Refresh asks the active player for its status, with the period
// the last answer chose (Main_Settings.n_Key_Press seconds), and blinks the
// Control tab's picture so that a live poll shows: green while the player
// answers, red while requests fail, dark while nothing has answered yet (no
// player set, or one that has not answered since it was chosen). The blink
// reaches the screen with the poll's answer, in one paint with what the
// answer changed (a paint costs a round trip to the display).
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
    // A player's answer was handled; the picture may turn green.
    void noteAnswer();
    // The active player did not answer.
    void noteNoAnswer();
    // Another player was chosen: nothing of it has answered yet.
    void forgetAnswers() { m_answered = false; }
    bool answered() const { return m_answered; }

private:
    void paintBlink();

    PageControl* m_tabs;
    std::function<void()> m_sendStatus;
    QTimer* T_Refresh = nullptr;
    QTimer* m_blinkLate = nullptr;  // paints the blink of a poll not answered in time
    bool m_answered = false;
};
