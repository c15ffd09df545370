// Pad layout by the window's height, gluing of the log window, maximise and
// restore of the log window, mini mode, and the status bar's panel widths.
// All of it runs 100 ms after the last move or resize of either window.

#include "main_control.h"

#include "control_pad.h"
#include "helpers.h"
#include "log_window.h"
#include "module_trace.h"
#include "pad_layout.h"
#include "pending_messages.h"
#include "settings.h"
#include "settings_tab.h"
#include "status_panels.h"
#include "switch_button.h"

#include <QCoreApplication>

#include <QResizeEvent>
#include <QTimer>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMiniHeight = 220;
constexpr int kRestoredMinHeight = 700;

}  // namespace

void TF_Main_Control::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    MoveMessage();
}

void TF_Main_Control::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormCanResize();
    FormResize();
}

void TF_Main_Control::MoveMessage() {
    Set_Module(u"MoveMessage"_s, 806);
    Timer_Restart(T_Move);
}

void TF_Main_Control::FormCanResize() {
    Set_Module(u"FormCanResize"_s, 0);
    // The bar already has its new width here, so the panels fit the window
    // as it is now rather than one resize behind.
    const std::array<int, 3> widths = Status_Panel_Widths(scStatusBar->width());
    for (int i = 0; i < 3; ++i) {
        scStatusBar->setPanelWidth(i, widths[i]);
    }
    Timer_Restart(T_Move);
}

void TF_Main_Control::FormResize() {
    Set_Module(u"FormResize"_s, 1846);
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) {
        return;
    }
    if (state & Qt::WindowMaximized) {
        // A maximise arrives as a state change and as a resize; the first one
        // decides whether the log window comes back afterwards.
        if (!m_wasMaximised) {
            m_wasMaximised = true;
            m_maximiseMark = F_Log != nullptr && F_Log->isVisible() ? 1 : 0;
            if (showLogSwitch()->isChecked()) {
                m_maximiseMark = 1;
                showLogSwitch()->setChecked(false);
            }
        }
        return;
    }
    m_wasMaximised = false;
    if (m_maximiseMark == 1) {
        m_maximiseMark = 0;
        showLogSwitch()->setChecked(true);
    }
}

void TF_Main_Control::T_MoveTimer() {
    Set_Module(u"Timer_MoveTimer"_s, 0);
    Timer_Off(T_Move);
    Form_Move(0);
    Control_Main_GridPanel();
}

void TF_Main_Control::Form_Move(int) {
    Set_Module(u"Form_Move"_s, 2051);
    processPendingMessages();
    if (Settings.s_Show_Glue == u"Off"_s) {
        return;
    }
    // Only a log window on the left is glued; one on the right stays put.
    if (F_Log != nullptr && F_Log->isVisible()) {
        const QRect main = frameGeometry();
        const QRect log = F_Log->frameGeometry();
        if (log.left() < main.left()) {
            F_Log->move(main.left() - log.width(), main.top());
            F_Log->resize(F_Log->width(), height());
        }
    }
    processPendingMessages();
}

void TF_Main_Control::Control_Main_GridPanel() {
    Set_Module(u"Control_Main_GridPanel"_s, 1893);
    if (m_pad == nullptr) {
        return;
    }
    // The text panel stands in the number pad's row, which the lower bands
    // hide: while it is open the pad is laid out as for a tall window, so that
    // the panel the user types into can be seen.
    const bool textPanelOpen = !m_pad->scP_Edit_Text->isHidden();
    if (height() == m_laidOutHeight && textPanelOpen == m_laidOutForTextPanel) {
        return;
    }
    m_laidOutHeight = height();
    m_laidOutForTextPanel = textPanelOpen;
    // Heights are the window's own (without the desktop's frame), as the
    // settings file keeps them.
    const PadBand& band = Pad_Band(textPanelOpen ? std::numeric_limits<int>::max() : height());
    m_pad->setUpdatesEnabled(false);
    for (int row = 0; row < ControlPad::RowCount; ++row) {
        m_pad->rowWidget(ControlPad::Row(row))->setVisible(band.shown[row]);
    }
    m_pad->setRowValues({band.percents.begin(), band.percents.end()});
    m_pad->setUpdatesEnabled(true);
    processPendingMessages();
}

void TF_Main_Control::scGPS_Mini_ControlChangeState(bool on) {
    if (on) {
        // Kept so that switching mini mode off brings this size back.
        Settings.n_Main_Width = width();
        Settings.n_Main_Height = height();
        if (F_Log != nullptr && F_Log->isVisible()) {
            F_Log->close();
        }
        resize(width(), kMiniHeight);
    } else {
        resize(Settings.n_Main_Width, std::max(Settings.n_Main_Height, kRestoredMinHeight));
    }
    Timer_Restart(T_Move);
}

void TF_Main_Control::scGPS_GlueChangeState(bool on) {
    if (on) {
        Settings.s_Show_Glue = u"On"_s;
        Form_Move(0);
    } else {
        Settings.s_Show_Glue = u"Off"_s;
    }
}
