// The controls that carry a value or a mode: the text-entry panel that takes
// the number pad's place, the volume slider, the seek bar, and the Settings
// tab's "Screen on/off" and "TV UI screen" buttons.

#include "main_control.h"

#include "control_pad.h"
#include "grid_panel.h"
#include "helpers.h"
#include "log_router.h"
#include "log_window.h"
#include "main_settings.h"
#include "module_trace.h"
#include "monitor_power.h"
#include "pad_button.h"
#include "seek_bar.h"
#include "settings_tab.h"
#include "state_display.h"
#include "tag.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The handle that stands for "every window" when there is no log window.
constexpr quintptr kBroadcastTarget = 65535;

}  // namespace

void TF_Main_Control::wireEntryControls() {
    m_pad->scGPE_Text->installEventFilter(this);
    m_pad->scTB_Volume->installEventFilter(this);
    connect(m_pad->scGPPB_Track, &SeekBar::released, this, &TF_Main_Control::scGPPB_TrackMouseUp);
    connect(m_settings->scGPB_Screen_on_off, &QPushButton::clicked, this, &TF_Main_Control::scGPB_Screen_on_offClick);
    connect(m_settings->scGPB_TV_UI, &QPushButton::clicked, this, &TF_Main_Control::scGPB_TV_UIClick);
}

bool TF_Main_Control::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pad->scGPE_Text && event->type() == QEvent::KeyPress) {
        scGPE_TextKeyDown(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == m_pad->scTB_Volume && event->type() == QEvent::MouseButtonRelease) {
        scTB_VolumeMouseUp();
    }
    // The control still gets the event.
    return QMainWindow::eventFilter(watched, event);
}

void TF_Main_Control::Set_Text_Mode(int mode) {
    if (mode == 1) {
        Enable_Action(false);
        m_pad->scGP_Key_Number->hide();
        m_pad->scGPB_Switch->hide();
        // The panel expands into the number pad's place.
        m_pad->scP_Edit_Text->show();
        Control_Main_GridPanel();
        m_pad->scGPE_Text->setText(Main_Settings.s_Text);
        m_pad->scGPE_Text->setFocus();
        // The panel stays open while the user types: no poll answer for 30 s.
        Main_Settings.n_Key_Press = 30;
    } else if (mode == 0) {
        Enable_Action(true);
        m_pad->scP_Edit_Text->hide();
        m_pad->scGPB_Switch->show();
        m_pad->scGP_Key_Number->show();
        Control_Main_GridPanel();
        m_pad->scGPE_Text->clear();
        Main_Settings.n_Key_Press = 2;
    }
    Set_Timer_Refresh();
}

void TF_Main_Control::scGPE_TextKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        action(u"A_Enter_Text"_s)->trigger();
    } else if (key == Qt::Key_Escape) {
        action(u"A_Esc_Text"_s)->trigger();
    }
}

void TF_Main_Control::scTB_VolumeMouseUp() {
    // Releases less than 500 ms apart send once, with the last value.
    Timer_Restart(T_Volume);
    setTag(m_pad->scTB_Volume, 1);
}

void TF_Main_Control::T_VolumeTimer() {
    Timer_Off(T_Volume);
    const int volume = m_pad->scTB_Volume->value();
    Main_Settings.n_Track_Pos_Volume = volume;
    // The slider holds the user's value until T_Volume_Off lets go of it.
    setTag(m_pad->scTB_Volume, 1);
    sendCommand(action(u"A_Pos"_s), 30, QString::number(volume));
}

void TF_Main_Control::T_Volume_OffTimer() {
    Timer_Off(T_Volume_Off);
    setTag(m_pad->scTB_Volume, 0);
}

void TF_Main_Control::scGPPB_TrackMouseUp(Qt::MouseButton button, int x) {
    Set_Module(u"scGPPB_TrackMouseUp"_s, 3474);
    if (button != Qt::LeftButton) {
        return;
    }
    SeekBar* track = m_pad->scGPPB_Track;
    const int percent = Round_Half_Even(double(x * 100) / double(std::max(1, track->width())));
    track->setPosition(percent);
    if (percent > 0 && Main_Settings.n_PosMaxVal > 0) {
        // The next position update leaves the bar where the user put it.
        track->setTag(1);
        sendCommand(action(u"A_Pos"_s), 50, QString::number(percent));
    }
}

void TF_Main_Control::scGPB_Screen_on_offClick() {
    Set_Module(u"scGPB_Screen_on_offClick"_s, 0);
    const quintptr target = F_Log != nullptr ? quintptr(F_Log->winId()) : kBroadcastTarget;
    Add_Log(u"Screen_on_off: ["_s + QString::number(target) + u']');
    platform::monitorPower().switchOff();
}

void TF_Main_Control::scGPB_TV_UIClick() {
    // The interface-state request reads nothing of its sender.
    Send(nullptr, 40, {}, 1);
}
