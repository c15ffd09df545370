// Polling and the state display: the poll timer with the Control tab's
// activity picture, the players' answers, and what they refresh on the
// window (volume slider, Mute button, seek bar, status bar, Play and Pause).

#include "main_control.h"

#include "control_pad.h"
#include "helpers.h"
#include "log_window.h"
#include "main_settings.h"
#include "pad_button.h"
#include "page_control.h"
#include "pending_messages.h"
#include "player_entry.h"
#include "seek_bar.h"
#include "settings.h"
#include "state_display.h"
#include "status_panels.h"
#include "tag.h"

#include <QAction>
#include <QSlider>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The Control tab's pictures: the last request failed, idle, it succeeded.
enum { kIconError = 0, kIconDark = 1, kIconOk = 2 };

}  // namespace

void TF_Main_Control::T_RefreshTimer() {
    // The picture tells how the last finished request ended; read before
    // the poll starts, which clears the code.
    const bool failed = !Main_Settings.s_Error_HTTP.isEmpty();
    sendCommand(action(u"A_Status"_s), 5);
    // Blinking, so that a live poll shows.
    const int shown = scGPPC_Main->imageIndex(0);
    int next = 0;
    if (!failed) {
        next = shown != kIconOk ? kIconOk : kIconDark;
    } else {
        next = shown == kIconError ? kIconDark : kIconError;
    }
    scGPPC_Main->setImageIndex(0, next);
    processPendingMessages();
}

void TF_Main_Control::Set_Timer_Refresh() {
    if (Main_Settings.n_Key_Press > 0) {
        Main_Settings.n_Interval_Refresh = quint32(Main_Settings.n_Key_Press) * 1000;
        // Only a different interval starts a new period; so does enabling.
        if (T_Refresh->interval() != int(Main_Settings.n_Interval_Refresh)) {
            T_Refresh->setInterval(int(Main_Settings.n_Interval_Refresh));
        }
        if (!T_Refresh->isActive()) {
            T_Refresh->start();
        }
    }
    Main_Settings.n_Key_Press = 0;
}

void TF_Main_Control::LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) {
    ::LoadMemo(*this, sHost, sUrl, sText);
}

// Discovery's answers; they come with the discovery scan.
void TF_Main_Control::DuneStatus(const QString&, const QString&) {}

void TF_Main_Control::ZidooStatus(const QString&, const QString&) {}

void TF_Main_Control::ZippitiStatus(const QString&, const QString&) {}

void TF_Main_Control::Set_Volume() {
    QSlider* volume = m_pad->scTB_Volume;
    if (tagOf(volume) == 0) {
        volume->setValue(Main_Settings.n_Pos_Volume);
        Main_Settings.n_Track_Pos_Volume = volume->value();
    } else {
        // The user's value stands until 2 s after the last answer.
        Timer_Restart(T_Volume_Off);
    }
    PadButton* mute = m_pad->button(u"scB_Mute"_s);
    mute->setProperty("ImageIndex", Main_Settings.n_Volume_Mute == 1 ? 11 : 29);
    mute->update();
}

void TF_Main_Control::Set_Track() {
    const T_Main_Settings& state = Main_Settings;
    SeekBar* track = m_pad->scGPPB_Track;
    const int percent = Track_Percent(state.n_PosCurr, state.n_PosMaxVal);
    // A bar the user has just clicked skips one update.
    if (track->tag() == 0) {
        if (percent == 0) {
            track->setText({});
        } else if (Settings.n_TypePlayer == pfDune) {
            track->setText(Sec_To_Time(state.n_PosCurr) + u" of "_s + Sec_To_Time(state.n_PosMaxVal));
        } else if (Settings.n_TypePlayer == pfZidoo) {
            // Zidoo counts in milliseconds.
            track->setText(Sec_To_Time(Round_Half_Even(state.n_PosCurr / 1000.0)) + u" of "_s +
                           Sec_To_Time(Round_Half_Even(state.n_PosMaxVal / 1000.0)));
        }
        track->setPosition(percent);
    }
    track->setTag(0);
}

void TF_Main_Control::Set_Status_Bar() {
    const T_Main_Settings& state = Main_Settings;
    if (state.s_Player_State == u"navigator"_s) {
        scStatusBar->setPanelText(0, {});
    } else if (state.s_Player_State == u"file_playback"_s) {
        scStatusBar->setPanelText(0, state.s_Title);
    }
    if (!state.s_Error_Description.trimmed().isEmpty()) {
        scStatusBar->setPanelText(0, state.s_Error_Description);
    }
    scStatusBar->setPanelText(2, state.s_Playback_State);
}

void TF_Main_Control::Repaint_Play_Pause() {
    // Their symbols show the playback state.
    m_pad->button(u"scB_Play"_s)->repaint();
    m_pad->button(u"scB_Pause"_s)->repaint();
}

void TF_Main_Control::Show_Log_Values() { ::Show_Log_Values(); }

void TF_Main_Control::Restart_Status_Push() { Timer_Restart(T_Responce); }

void TF_Main_Control::Process_Messages() { processPendingMessages(); }

void TF_Main_Control::setVolumeHint(const QString& hint) {
    m_pad->scTB_Volume->setToolTip(hint);
    m_pad->scTB_Volume->setStatusTip(hint);
}
