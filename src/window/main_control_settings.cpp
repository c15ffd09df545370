// The Settings tab's handlers: the window's own switches, the revert of a
// switch whose action failed, the style, the remembered tab and the caption.

#include "main_control.h"

#include "explorer_entry.h"
#include "helpers.h"
#include "joystick_input.h"
#include "log_router.h"
#include "log_window.h"
#include "main_settings.h"
#include "module_trace.h"
#include "page_control.h"
#include "settings.h"
#include "settings_tab.h"
#include "stay_on_top.h"
#include "switch_button.h"
#include "tag.h"
#include "theme.h"
#include "win_restorer.h"

#include <QComboBox>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The strings Settings stores for each switch.
QString onOff(bool on) { return on ? u"On"_s : u"Off"_s; }

}  // namespace

// Creates the log window on first use. Turning it on un-minimizes it before showing it, and
// Form_Move(0) runs either way.
void TF_Main_Control::scGPS_Show_LogChangeState(bool on) {
    if (F_Log == nullptr) {
        new TF_Log(this);  // lives as long as the main window
    }
    Settings.s_Show_Log = onOff(on);
    if (on) {
        if (F_Log->isMinimized()) {
            F_Log->setWindowState(F_Log->windowState() & ~Qt::WindowMinimized);
        }
        F_Log->show();
    } else {
        F_Log->hide();
    }
    Form_Move(0);
}

// Without a log window, only the main window changes.
void TF_Main_Control::scGPS_On_TopChangeState(bool on) {
    setStayOnTop(this, on);
    if (F_Log != nullptr) {
        F_Log->setStayOnTop(on);
    }
    const QString name = m_settings->scGPS_On_Top->objectName();
    Add_Log(on ? name + u": on"_s : name + u": "_s + u"Off"_s);
    Settings.s_Form_On_Top = onOff(on);
}

void TF_Main_Control::scGPS_Pop_MenuChangeState(bool on) {
    // Setting the switch from the entry's presence at the first showing must
    // not add or remove anything.
    if (tagOf(m_settings->scGPS_Pop_Menu) != 1) {
        return;
    }
    // A failed register or unregister does not undo the switch here. Instead it records which way
    // to set it back (3 after a failed turn-on, 2 after a failed turn-off) and leaves that to
    // T_Check_Box.
    if (on ? !Reg_Shell_Menu() : !Unreg_Shell_Menu()) {
        setTag(T_Check_Box, on ? 3 : 2);
        Timer_Restart(T_Check_Box);
    }
}

void TF_Main_Control::scGPS_Show_ControlChangeState(bool on) { Settings.s_Show_Control = onOff(on); }

void TF_Main_Control::scGPS_RandomChangeState(bool on) { Settings.s_Show_Random = onOff(on); }

// Tag 1 turns the joystick off and unchecks its switch; tags 2 and 3 put the shell-menu switch
// back.
void TF_Main_Control::T_Check_BoxTimer() {
    Set_Module(u"T_Check_Box"_s, 903);
    Timer_Off(T_Check_Box);
    switch (tagOf(T_Check_Box)) {
        case 1:
            m_joystick->switchOff();
            m_settings->scGPS_Joystick->setChecked(false);
            break;
        case 2:
            m_settings->scGPS_Pop_Menu->setChecked(true);
            break;
        case 3:
            m_settings->scGPS_Pop_Menu->setChecked(false);
            break;
        default:
            break;
    }
    // A revert is never reverted again: a timer restarted by the switch's
    // handler above fires with nothing to do.
    setTag(T_Check_Box, 0);
}

// Placement is saved before and after the change. A name that Apply_Theme rejects is thrown and
// reported, leaving s_ActiveStyle unchanged and T_Refresh off.
void TF_Main_Control::scCB_StyleChange() {
    try {
        Timer_Off(T_Refresh);
        WinRestorer->Save(&m_placement, kWhatSave, Settings);
        const QString name = m_settings->scCB_Style->currentText();
        if (!Apply_Theme(name)) {
            throw std::invalid_argument("Style not found: " + name.toStdString());
        }
        Settings.s_ActiveStyle = name;
        Set_Style();
        WinRestorer->Save(&m_placement, kWhatSave, Settings);
    } catch (const std::exception& e) {
        ApplicationEventsException(&e);
    }
}

void TF_Main_Control::Set_Style() {
    // Tab 1's icon follows whether the active style is dark.
    scGPPC_Main->setImageIndex(1, Is_Dark_Style(Settings.s_ActiveStyle) ? 4 : 3);
    Add_Log(u"Set_Style: "_s + Settings.s_ActiveStyle);
}

void TF_Main_Control::scGPPC_MainChangePage() {
    Set_Module(u"ChangePage"_s, 3459);
    // The tab is remembered by its text, which Set_Active_Page matches later.
    Settings.s_ActivePage = scGPPC_Main->tabText(scGPPC_Main->currentIndex());
    Add_Log(u"Tab: "_s + Settings.s_ActivePage);
}

void TF_Main_Control::Set_Active_Page() {
    // If no tab matches, the current page stays as it is.
    for (int i = 0; i < scGPPC_Main->count(); ++i) {
        if (scGPPC_Main->tabText(i) == Settings.s_ActivePage) {
            scGPPC_Main->setCurrentIndex(i);
            return;
        }
    }
}

// The caption is App_Caption's text followed by the active player in brackets.
void TF_Main_Control::Set_Caption() { setWindowTitle(App_Caption() + u" ["_s + Settings.s_ActivePlayer + u']'); }

QString TF_Main_Control::App_Caption() {
    Set_Module(u"App_Caption"_s, 2413);
    return Main_Settings.b_Version_Vixu ? u"QARN VIXU"_s : u"QARN"_s;
}
