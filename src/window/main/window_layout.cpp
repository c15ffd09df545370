#include "window_layout.h"

#include "control_pad.h"
#include "helpers.h"
#include "log_window.h"
#include "module_trace.h"
#include "pad_layout.h"
#include "pending_messages.h"
#include "settings.h"
#include "status_panels.h"
#include "switch_button.h"
#include "window_timings.h"

#include <QMainWindow>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMiniHeight = 220;
constexpr int kRestoredMinHeight = 700;

}  // namespace

WindowLayout::WindowLayout(QMainWindow* window, ControlPad* pad, StatusPanels* statusBar, SwitchButton* showLog,
                           QObject* parent)
    : QObject(parent), m_window(window), m_pad(pad), m_statusBar(statusBar), m_showLog(showLog) {
    T_Move = makeWindowTimer(this, u"T_Move"_s, windowTimings().moveMs, true);
    connect(T_Move, &QTimer::timeout, this, &WindowLayout::T_MoveTimer);
}

void WindowLayout::firstShow() {
    m_laidOutHeight = m_window->height() - 1;
    Control_Main_GridPanel();
    m_maximiseMark = 0;
}

void WindowLayout::stop() { Timer_Off(T_Move); }

void WindowLayout::MoveMessage() {
    Set_Module(u"MoveMessage"_s, 806);
    Timer_Restart(T_Move);
}

void WindowLayout::FormCanResize() {
    Set_Module(u"FormCanResize"_s, 0);
    // The bar already has its new width here, so the panels fit the window
    // as it is now rather than one resize behind.
    const std::array<int, 3> widths = Status_Panel_Widths(m_statusBar->width());
    for (int i = 0; i < 3; ++i) {
        m_statusBar->setPanelWidth(i, widths[i]);
    }
    Timer_Restart(T_Move);
}

void WindowLayout::FormResize() {
    Set_Module(u"FormResize"_s, 1846);
    const Qt::WindowStates state = m_window->windowState();
    if (state & Qt::WindowMinimized) {
        return;
    }
    if (state & Qt::WindowMaximized) {
        // A maximise arrives as a state change and as a resize; the first one
        // decides whether the log window comes back afterwards.
        if (!m_wasMaximised) {
            m_wasMaximised = true;
            m_maximiseMark = F_Log != nullptr && F_Log->isVisible() ? 1 : 0;
            if (m_showLog->isChecked()) {
                m_maximiseMark = 1;
                m_showLog->setChecked(false);
            }
        }
        return;
    }
    m_wasMaximised = false;
    if (m_maximiseMark == 1) {
        m_maximiseMark = 0;
        m_showLog->setChecked(true);
    }
}

void WindowLayout::T_MoveTimer() {
    Set_Module(u"Timer_MoveTimer"_s, 0);
    Timer_Off(T_Move);
    Form_Move(0);
    Control_Main_GridPanel();
}

void WindowLayout::Form_Move(int) {
    Set_Module(u"Form_Move"_s, 2051);
    processPendingMessages();
    if (Settings.s_Show_Glue == u"Off"_s) {
        return;
    }
    // Only a log window on the left is glued; one on the right stays put.
    if (F_Log != nullptr && F_Log->isVisible()) {
        const QRect main = m_window->frameGeometry();
        const QRect log = F_Log->frameGeometry();
        if (log.left() < main.left()) {
            F_Log->move(main.left() - log.width(), main.top());
            F_Log->resize(F_Log->width(), m_window->height());
        }
    }
    processPendingMessages();
}

void WindowLayout::Control_Main_GridPanel() {
    Set_Module(u"Control_Main_GridPanel"_s, 1893);
    // The text panel stands in the number pad's row, which the lower bands
    // hide: while it is open the pad is laid out as for a tall window, so that
    // the panel the user types into can be seen.
    const bool textPanelOpen = !m_pad->scP_Edit_Text->isHidden();
    const int height = m_window->height();
    if (height == m_laidOutHeight && textPanelOpen == m_laidOutForTextPanel) {
        return;
    }
    m_laidOutHeight = height;
    m_laidOutForTextPanel = textPanelOpen;
    // Heights are the window's own (without the desktop's frame), as the
    // settings file keeps them.
    const PadBand& band = Pad_Band(textPanelOpen ? std::numeric_limits<int>::max() : height);
    m_pad->setUpdatesEnabled(false);
    for (int row = 0; row < ControlPad::RowCount; ++row) {
        m_pad->rowWidget(ControlPad::Row(row))->setVisible(band.shown[row]);
    }
    m_pad->setRowValues({band.percents.begin(), band.percents.end()});
    m_pad->setUpdatesEnabled(true);
    processPendingMessages();
}

void WindowLayout::scGPS_Mini_ControlChangeState(bool on) {
    if (on) {
        // Kept so that switching mini mode off brings this size back.
        Settings.n_Main_Width = m_window->width();
        Settings.n_Main_Height = m_window->height();
        if (F_Log != nullptr && F_Log->isVisible()) {
            F_Log->close();
        }
        m_window->resize(m_window->width(), kMiniHeight);
    } else {
        m_window->resize(Settings.n_Main_Width, std::max(Settings.n_Main_Height, kRestoredMinHeight));
    }
    Timer_Restart(T_Move);
}

void WindowLayout::scGPS_GlueChangeState(bool on) {
    if (on) {
        Settings.s_Show_Glue = u"On"_s;
        Form_Move(0);
    } else {
        Settings.s_Show_Glue = u"Off"_s;
    }
}
