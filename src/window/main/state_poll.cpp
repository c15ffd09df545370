#include "state_poll.h"

#include "helpers.h"
#include "main_settings.h"
#include "page_control.h"
#include "window_timings.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The Control tab's pictures: the last request failed, idle, it succeeded.
enum { kIconError = 0, kIconDark = 1, kIconOk = 2 };

}  // namespace

StatePoll::StatePoll(PageControl* tabs, std::function<void()> sendStatus, QObject* parent)
    : QObject(parent), m_tabs(tabs), m_sendStatus(std::move(sendStatus)) {
    T_Refresh = makeWindowTimer(this, u"T_Refresh"_s, windowTimings().pollFirstMs, false);
    connect(T_Refresh, &QTimer::timeout, this, &StatePoll::T_RefreshTimer);
    m_blinkLate = new QTimer(this);
    m_blinkLate->setSingleShot(true);
    m_blinkLate->setInterval(windowTimings().blinkWithAnswerMs);
    connect(m_blinkLate, &QTimer::timeout, this, &StatePoll::paintBlink);
}

void StatePoll::stop() {
    Timer_Off(T_Refresh);
    paintBlink();
}

void StatePoll::noteAnswer() {
    m_answered = true;
    paintBlink();
}

void StatePoll::noteNoAnswer() { paintBlink(); }

void StatePoll::paintBlink() {
    m_blinkLate->stop();
    m_tabs->paintSwitched();
}

void StatePoll::T_RefreshTimer() {
    // The picture tells how the last finished request ended; read before
    // the poll starts, which clears the code.
    const bool failed = !Main_Settings.s_Error_HTTP.isEmpty();
    m_sendStatus();
    // Blinking, so that a live poll shows.
    const int shown = m_tabs->imageIndex(0);
    int next = 0;
    if (!failed && !m_answered) {
        next = kIconDark;  // asked nothing, or no answer yet: no sign of life
    } else if (!failed) {
        next = shown != kIconOk ? kIconOk : kIconDark;
    } else {
        next = shown == kIconError ? kIconDark : kIconError;
    }
    if (next != shown) {
        m_tabs->setImageIndex(0, next, PageControl::TPaint::Later);
        // A blink still unpainted keeps its time.
        if (!m_blinkLate->isActive()) {
            m_blinkLate->start();
        }
    }
}

void StatePoll::Set_Timer_Refresh() {
    if (Main_Settings.n_Key_Press > 0) {
        Main_Settings.n_Interval_Refresh = quint32(Main_Settings.n_Key_Press) * 1000;
        const int interval = Main_Settings.n_Key_Press * windowTimings().pollSecondMs;
        // Only a different interval starts a new period; so does enabling.
        if (T_Refresh->interval() != interval) {
            T_Refresh->setInterval(interval);
        }
        if (!T_Refresh->isActive()) {
            T_Refresh->start();
        }
    }
    Main_Settings.n_Key_Press = 0;
}
