#include "state_view.h"

#include "control_pad.h"
#include "grid_panel.h"
#include "helpers.h"
#include "log_window.h"
#include "main_settings.h"
#include "pad_button.h"
#include "pad_commands.h"
#include "painted_value.h"
#include "player_entry.h"
#include "seek_bar.h"
#include "settings.h"
#include "state_display.h"
#include "state_poll.h"
#include "status_panels.h"
#include "status_push.h"
#include "volume_control.h"
#include "window_layout.h"
#include "window_timings.h"

#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

StateView::StateView(ControlPad* pad, PadCommands* commands, WindowLayout* layout, StatePoll* poll,
                     VolumeControl* volume, StatusPanels* statusBar, TStatusPush* push, QObject* parent)
    : QObject(parent),
      m_pad(pad),
      m_commands(commands),
      m_layout(layout),
      m_poll(poll),
      m_volume(volume),
      m_statusBar(statusBar),
      m_push(push) {
    // Their symbols show the playback state.
    for (const QString& name : {u"scB_Play"_s, u"scB_Pause"_s}) {
        m_playbackSymbols.push_back(
            new PaintedValue(m_pad->button(name), []() { return QVariant(Main_Settings.s_Playback_State); }));
    }
    connect(m_commands, &PadCommands::textModeRequested, this, &StateView::Set_Text_Mode);
    // The text field takes the keyboard only while its panel is open.
    m_pad->scGPE_Text->setFocusPolicy(Qt::NoFocus);
}

void StateView::Set_Text_Mode(int mode) {
    if (mode == tmOpen) {
        m_commands->Enable_Action(false);
        m_pad->scGP_Key_Number->hide();
        m_pad->scGPB_Switch->hide();
        // The panel expands into the number pad's place.
        m_pad->scP_Edit_Text->show();
        m_layout->Control_Main_GridPanel();
        m_pad->scGPE_Text->setText(Main_Settings.s_Text);
        m_pad->scGPE_Text->setFocusPolicy(Qt::StrongFocus);
        m_pad->scGPE_Text->setFocus();
        // The panel stays open while the user types: no poll answer for 30 s.
        Main_Settings.n_Key_Press = 30;
    } else if (mode == tmClose) {
        // Every answer of a Dune HD player closes the panel; the keyboard's
        // actions come back only in the active window (Enable_Action sees to it).
        m_commands->Enable_Action(true);
        // A hidden field must not hold the keys of the pad's shortcuts, nor
        // be given the focus back when the Control tab shows again.
        m_pad->scGPE_Text->clearFocus();
        m_pad->scGPE_Text->setFocusPolicy(Qt::NoFocus);
        m_pad->scP_Edit_Text->hide();
        m_pad->scGPB_Switch->show();
        m_pad->scGP_Key_Number->show();
        m_layout->Control_Main_GridPanel();
        m_pad->scGPE_Text->clear();
        Main_Settings.n_Key_Press = 2;
    }
    Set_Timer_Refresh();
}

void StateView::Forget_Player() {
    showLive();
    Forget_Player_State(Main_Settings);
    m_volume->release();
    m_pad->scGPPB_Track->setTag(0);
    // The status bar keeps a title until a state replaces it.
    m_statusBar->setPanelText(0, {});
    Set_Volume();
    Set_Track();
    Show_Log_Values();
    Set_Status_Bar();
    Repaint_Play_Pause();
}

void StateView::Set_Timer_Refresh() { m_poll->Set_Timer_Refresh(); }

void StateView::Set_Volume() { m_volume->Set_Volume(); }

void StateView::Set_Track() {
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

void StateView::Show_Log_Values() {
    if (F_Log == nullptr) {
        return;
    }
    T_Main_Settings& state = Main_Settings;
    // While the log window shows, what played is forgotten once nothing
    // plays, in the live state itself, so that its fields go empty.
    if (F_Log->isVisible() && state.s_Playback_State != u"playing"_s && state.s_Playback_State != u"paused"_s) {
        state.s_File_Url.clear();
        state.s_Title.clear();
        state.n_PosCurr = 0;
    }
    F_Log->Show_Log_Values(state, Settings.s_ActivePlayer);
}

void StateView::Set_Status_Bar() {
    m_poll->noteAnswer();
    showLive();
    const T_Main_Settings& state = Main_Settings;
    if (state.s_Player_State == u"navigator"_s) {
        m_statusBar->setPanelText(0, {});
    } else if (state.s_Player_State == u"file_playback"_s) {
        m_statusBar->setPanelText(0, state.s_Title);
    }
    if (!state.s_Error_Description.trimmed().isEmpty()) {
        m_statusBar->setPanelText(0, state.s_Error_Description);
    }
    m_statusBar->setPanelText(2, state.s_Playback_State);
}

void StateView::Repaint_Play_Pause() {
    // On the window's next paint, with everything else the answer changed:
    // painting at once costs a flush to the display of its own.
    for (PaintedValue* symbol : m_playbackSymbols) {
        symbol->updateIfChanged();
    }
}

void StateView::Restart_Status_Push() { m_push->restart(); }

QString StateView::noAnswerText(const QString& entry) { return u"No answer from "_s + entry; }

void StateView::Show_No_Answer() {
    // The title gives way to the words; the play state and the time stay,
    // greyed, for what they were.
    m_noAnswer = noAnswerText(Settings.s_ActivePlayer);
    m_statusBar->setPanelText(0, m_noAnswer);
    m_statusBar->setPanelDimmed(2, true);
    m_pad->scGPPB_Track->setEnabled(false);
    m_poll->noteNoAnswer();
}

void StateView::showLive() {
    if (m_noAnswer.isEmpty()) {
        return;
    }
    if (m_statusBar->panelText(0) == m_noAnswer) {
        m_statusBar->setPanelText(0, {});
    }
    m_noAnswer.clear();
    m_statusBar->setPanelDimmed(2, false);
    m_pad->scGPPB_Track->setEnabled(true);
}

QString StateView::noPlayerText() { return u"No player set: click + on the Settings tab"_s; }

void StateView::Show_Player_Missing() {
    if (Host_From_Player(Settings.s_ActivePlayer).isEmpty()) {
        m_statusBar->setPanelText(0, noPlayerText());
    } else if (m_statusBar->panelText(0) == noPlayerText()) {
        m_statusBar->setPanelText(0, {});
    }
}
