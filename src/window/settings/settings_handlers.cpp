/*
 * Wires the Settings tab's switches, style box, About panel and buttons to the main window, the
 * log window, the shell entry, the joystick and Settings, where most switches store "On" or "Off".
 * A switch whose action can fail (the joystick or the shell entry) is put back through the
 * T_Check_Box timer. The failing handler sets the timer's tag to the revert it needs and restarts
 * the timer; the timer's handler later performs that revert outside the signal and clears the tag.
 * The log window is made at its first showing and is only shown and hidden after that.
 */
#include "settings_handlers.h"

#include "about_handlers.h"
#include "about_panel.h"
#include "explorer_entry.h"
#include "helpers.h"
#include "joystick_input.h"
#include "log_router.h"
#include "log_window.h"
#include "module_trace.h"
#include "monitor_power.h"
#include "pad_commands.h"
#include "page_control.h"
#include "settings.h"
#include "settings_keys.h"
#include "settings_tab.h"
#include "state_poll.h"
#include "stay_on_top.h"
#include "switch_button.h"
#include "tag.h"
#include "theme.h"
#include "win_restorer.h"
#include "window_layout.h"
#include "window_timings.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QString onOff(bool on) { return on ? u"On"_s : u"Off"_s; }

// The handle that stands for "every window" when there is no log window.
constexpr quintptr kBroadcastTarget = 65535;

}  // namespace

SettingsHandlers::SettingsHandlers(QMainWindow* window, SettingsTab* tab, PageControl* tabs, WindowLayout* layout,
                                   StatePoll* poll, PadCommands* commands, TAboutHandlers* about,
                                   JoystickInput* joystick, IPlacedWindow* placement, QObject* parent)
    : QObject(parent),
      m_window(window),
      m_tab(tab),
      m_tabs(tabs),
      m_layout(layout),
      m_poll(poll),
      m_commands(commands),
      m_about(about),
      m_joystick(joystick),
      m_placement(placement) {
    T_Check_Box = makeWindowTimer(this, u"T_Check_Box"_s, windowTimings().checkBoxMs, true);
    connect(T_Check_Box, &QTimer::timeout, this, &SettingsHandlers::T_Check_BoxTimer);
    // A joystick that cannot be switched on turns its switch back off.
    connect(m_joystick, &JoystickInput::activationFailed, this, [this]() {
        // Only the tag and the timer are set here; the switch is put back when the timer fires.
        setTag(T_Check_Box, int(TCheckBoxRevert::Joystick));
        Timer_Restart(T_Check_Box);
    });

    // The Mini_Control and Glue switches go straight to WindowLayout; the others come through this
    // class.
    SettingsTab* s = m_tab;
    connect(s->scGPS_Show_Log, &SwitchButton::toggled, this, &SettingsHandlers::scGPS_Show_LogChangeState);
    connect(s->scGPS_On_Top, &SwitchButton::toggled, this, &SettingsHandlers::scGPS_On_TopChangeState);
    connect(s->scGPS_Pop_Menu, &SwitchButton::toggled, this, &SettingsHandlers::scGPS_Pop_MenuChangeState);
    connect(s->scGPS_Show_Control, &SwitchButton::toggled, this, &SettingsHandlers::scGPS_Show_ControlChangeState);
    connect(s->scGPS_Random, &SwitchButton::toggled, this, &SettingsHandlers::scGPS_RandomChangeState);
    connect(s->scGPS_Mini_Control, &SwitchButton::toggled, m_layout, &WindowLayout::scGPS_Mini_ControlChangeState);
    connect(s->scGPS_Glue, &SwitchButton::toggled, m_layout, &WindowLayout::scGPS_GlueChangeState);
    connect(s->scGPS_Joystick, &SwitchButton::toggled, this, &SettingsHandlers::scGPS_JoystickChangeState);
    // Only a pick by the user changes the style; selecting from code does not.
    connect(s->scCB_Style, &QComboBox::activated, this, &SettingsHandlers::scCB_StyleChange);
    connect(s->scExP_About, &RollUpPanel::changingRollUpState, this, &SettingsHandlers::scExP_AboutChangingRollUpState);
    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsHandlers::scGPPC_MainChangePage);
    connect(s->scGPB_Screen_on_off, &QPushButton::clicked, this, &SettingsHandlers::scGPB_Screen_on_offClick);
    connect(s->scGPB_TV_UI, &QPushButton::clicked, this, &SettingsHandlers::scGPB_TV_UIClick);
    // A focused control of the tab keeps the keys it uses from the pad.
    new SettingsKeys(m_tab, this);
}

// Saves what kWhatSave names from Settings, with the placement of m_placement; scCB_StyleChange
// calls it inside a catch.
void SettingsHandlers::savePlacement() { WinRestorer->Save(m_placement, kWhatSave, Settings); }

void SettingsHandlers::scGPS_Show_LogChangeState(bool on) {
    // F_Log is null until the first showing; the window made here is reached through it from then
    // on.
    const bool firstOpening = F_Log == nullptr;
    if (firstOpening) {
        new TF_Log(m_window);  // lives as long as the main window
        m_commands->shareShortcutsWith(F_Log);
        // Closing the log window unchecks the switch, which brings this handler back with on false
        // and stores "Off".
        connect(F_Log, &TF_Log::closed, m_tab->scGPS_Show_Log, [this]() { m_tab->scGPS_Show_Log->setChecked(false); });
        connect(F_Log, &TF_Log::placementChanged, m_layout, &WindowLayout::MoveMessage);
    }
    Settings.s_Show_Log = onOff(on);
    if (on) {
        // A minimized log window is restored first, since show() alone would leave it minimized.
        if (F_Log->isMinimized()) {
            F_Log->setWindowState(F_Log->windowState() & ~Qt::WindowMinimized);
        }
        F_Log->show();
        // What the start had to say about the settings file, before any log
        // window could show it.
        if (firstOpening && WinRestorer) {
            for (const QString& note : WinRestorer->notes()) {
                Add_Log(note);
            }
        }
    } else {
        F_Log->hide();
    }
    m_layout->Form_Move(0);
}

void SettingsHandlers::scGPS_On_TopChangeState(bool on) {
    setStayOnTop(m_window, on);
    // The log window, once it exists, follows the main window's stay-on-top state.
    if (F_Log != nullptr) {
        F_Log->setStayOnTop(on);
    }
    const QString name = m_tab->scGPS_On_Top->objectName();
    Add_Log(on ? QString(name + u": on"_s) : QString(name + u": "_s + u"Off"_s));
    Settings.s_Form_On_Top = onOff(on);
}

void SettingsHandlers::scGPS_Pop_MenuChangeState(bool on) {
    // Setting the switch from the entry's presence at the first showing must
    // not add or remove anything.
    if (tagOf(m_tab->scGPS_Pop_Menu) != 1) {
        return;
    }
    // A failed add puts the switch back to off and a failed remove puts it back to on; a success
    // needs nothing more.
    if (on ? !Reg_Shell_Menu() : !Unreg_Shell_Menu()) {
        setTag(T_Check_Box, int(on ? TCheckBoxRevert::PopMenuOff : TCheckBoxRevert::PopMenuOn));
        Timer_Restart(T_Check_Box);
    }
}

void SettingsHandlers::scGPS_Show_ControlChangeState(bool on) { Settings.s_Show_Control = onOff(on); }

void SettingsHandlers::scGPS_RandomChangeState(bool on) { Settings.s_Show_Random = onOff(on); }

void SettingsHandlers::scGPS_JoystickChangeState(bool on) {
    // Its state is saved with the other switches when the window closes.
    m_joystick->scGPS_JoystickChangeState(m_tab->scGPS_Joystick, on);
}

void SettingsHandlers::T_Check_BoxTimer() {
    Set_Module(u"T_Check_Box"_s, 903);
    // Stopped first, so each restart gives one firing.
    Timer_Off(T_Check_Box);
    // Example: after a failed shell add the tag is PopMenuOff, so the switch is unchecked, and its
    // own handler then runs again with on false.
    switch (TCheckBoxRevert(tagOf(T_Check_Box))) {
        case TCheckBoxRevert::Joystick:
            // The device is switched off first, then its switch is unchecked.
            m_joystick->switchOff();
            m_tab->scGPS_Joystick->setChecked(false);
            break;
        case TCheckBoxRevert::PopMenuOn:
            m_tab->scGPS_Pop_Menu->setChecked(true);
            break;
        case TCheckBoxRevert::PopMenuOff:
            m_tab->scGPS_Pop_Menu->setChecked(false);
            break;
        case TCheckBoxRevert::None:
            break;
    }
    // A revert is never reverted again: a timer restarted by the switch's
    // handler above fires with nothing to do.
    setTag(T_Check_Box, int(TCheckBoxRevert::None));
}

// Stops the state poll, saves, applies the picked theme, records it in Settings, updates the tab
// image and saves again, so the file holds the new style.
void SettingsHandlers::scCB_StyleChange() {
    // A settings file that cannot be written is reported, but does not keep
    // the user's pick from showing.
    const auto trySave = [this]() {
        try {
            savePlacement();
        } catch (const std::exception& e) {
            ApplicationEventsException(&e);
        }
    };
    try {
        m_poll->stop();
        trySave();
        const QString name = m_tab->scCB_Style->currentText();
        // An unknown name is thrown and caught below: s_ActiveStyle and the tab image stay
        // unchanged, and the error goes to ApplicationEventsException.
        if (!Apply_Theme(name)) {
            throw std::invalid_argument("Style not found: " + name.toStdString());
        }
        Settings.s_ActiveStyle = name;
        Set_Style();
        trySave();
    } catch (const std::exception& e) {
        ApplicationEventsException(&e);
    }
}

void SettingsHandlers::Set_Style() {
    // Tab 1's image is 4 for a dark style and 3 otherwise.
    m_tabs->setImageIndex(1, Is_Dark_Style(Settings.s_ActiveStyle) ? 4 : 3);
    Add_Log(u"Set_Style: "_s + Settings.s_ActiveStyle);
}

void SettingsHandlers::scGPPC_MainChangePage() {
    Set_Module(u"ChangePage"_s, 3459);
    // Stored by caption, which Set_Active_Page matches back.
    Settings.s_ActivePage = m_tabs->tabText(m_tabs->currentIndex());
    Add_Log(u"Tab: "_s + Settings.s_ActivePage);
}

void SettingsHandlers::Set_Active_Page() {
    // The first tab with the stored caption wins; no match leaves the current page as it is.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i) == Settings.s_ActivePage) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
}

void SettingsHandlers::scGPB_Screen_on_offClick() {
    Set_Module(u"scGPB_Screen_on_offClick"_s, 0);
    // The target only goes into the log line; switchOff is not given it.
    const quintptr target = F_Log != nullptr ? quintptr(F_Log->winId()) : kBroadcastTarget;
    Add_Log(u"Screen_on_off: ["_s + QString::number(target) + u']');
    // The callback's text names the way that worked, empty when none did.
    platform::monitorPower().switchOff([](const QString& way) {
        Add_Log(way.isEmpty() ? u"Screen_on_off: no way to switch the display off on this desktop"_s
                              : u"Screen_on_off: switched off by "_s + way);
    });
}

void SettingsHandlers::scGPB_TV_UIClick() {
    // The interface-state request reads nothing of its sender.
    m_commands->sendCommand(nullptr, cmInterfaceState);
}

// Rebuilds the About text at each roll, up or down.
void SettingsHandlers::scExP_AboutChangingRollUpState() { m_about->App_About(); }
