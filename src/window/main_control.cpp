/*
 * Builds, starts and closes the remote control's main window. The constructor makes the widgets
 * and timers, then the actions, then the connections, then publishes itself as F_Main_Control, the
 * log sink, the answer handler and the volume hint view, and last runs FormCreate. FormCreate
 * restores the placement and fills the player and style lists. The first setVisible runs FormShow,
 * which lays the pad out, reads the switches from Settings and arms T_Server. FormClose writes
 * those switches and lists back into Settings and saves the placement, and the destructor undoes
 * the registrations before the window goes.
 */
#include "main_control.h"

#include "about_handlers.h"
#include "about_panel.h"
#include "command_server.h"
#include "control_pad.h"
#include "discovery_controller.h"
#include "explorer_entry.h"
#include "helpers.h"
#include "joystick.h"
#include "joystick_input.h"
#include "log_router.h"
#include "log_window.h"
#include "main_settings.h"
#include "media_open.h"
#include "module_trace.h"
#include "pad_button.h"
#include "pad_glyph_installer.h"
#include "page_control.h"
#include "pending_messages.h"
#include "player_entry.h"
#include "settings.h"
#include "settings_tab.h"
#include "status_panels.h"
#include "status_push.h"
#include "switch_button.h"
#include "tag.h"
#include "theme.h"
#include "ui_font.h"
#include "win_restorer.h"
#include "window_commands.h"
#include "window_images.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Set only at the end of the constructor's wiring and cleared last in the destructor, so code that
// reads it sees either null or a window whose widgets exist.
TF_Main_Control* F_Main_Control = nullptr;

namespace {

// The one user who sees the Glue switch; everyone else has it hidden.
const QString kGlueUser = u"qarn"_s;

// Shows a log line when the main window exists with its log switch on and the
// log window exists; the log window itself ignores lines while hidden.
void deliverLogLine(const QString& text) {
    // F_Main_Control is tested first, so a line logged before the window exists or after it is
    // gone is dropped without touching the switch.
    if (F_Main_Control != nullptr && F_Main_Control->showLogSwitch()->isChecked() && F_Log != nullptr) {
        F_Log->Log(text);
    }
}

}  // namespace

// The order matters: buildWindow makes the widgets and timers that createActions and wireHandlers
// connect to, and FormCreate uses the joystick, the settings tab and the server commands made
// there.
TF_Main_Control::TF_Main_Control(QWidget* parent) : QMainWindow(parent) {
    setObjectName(u"F_Main_Control"_s);
    setWindowTitle(u"QARN"_s);
    setWindowIcon(App_Icon());
    setFont(uiFont(11));
    setMinimumSize(430, 220);
    resize(431, 698);
    buildWindow();
    createActions();
    wireHandlers();
    F_Main_Control = this;
    Set_Log_Sink(deliverLogLine);
    setAnswerHandler(this);
    setVolumeHintView(this);
    FormCreate();
}

// Each registration is undone only while it still points at this window. The log sink is cleared
// before F_Log is deleted, so no line reaches a deleted log window.
TF_Main_Control::~TF_Main_Control() {
    if (answerHandler() == this) {
        setAnswerHandler(nullptr);
    }
    if (volumeHintView() == this) {
        setVolumeHintView(nullptr);
    }
    Set_Log_Sink({});
    delete m_server;  // before the commands it carries out
    m_server = nullptr;
    delete F_Log;
    FormDestroy();
    F_Main_Control = nullptr;
}

// Valid only after buildWindow has made the settings tab.
SwitchButton* TF_Main_Control::showLogSwitch() const { return m_settings->scGPS_Show_Log; }

// Parented to the window, so each timer is deleted with it. The intervals are the ones passed in,
// not read from windowTimings.
QTimer* TF_Main_Control::makeTimer(const QString& name, int interval, bool singleShot) {
    auto* timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    setTag(timer, 0);
    return timer;
}

// Makes the page control with the pad on the Control page and the settings tab as a second page,
// the three-panel status bar and the window's timers.
void TF_Main_Control::buildWindow() {
    auto* mainPanel = new QWidget(this);
    mainPanel->setObjectName(u"scGPP_Main"_s);
    scGPPC_Main = new PageControl(u"scGPPC_Main"_s, IL_PC(), mainPanel);

    auto* controlPage = new QWidget(scGPPC_Main);
    controlPage->setObjectName(u"scGPPageControlPage"_s);
    m_pad = new ControlPad(controlPage);
    Install_Pad_Glyphs(*m_pad);
    auto* controlLayout = new QVBoxLayout(controlPage);
    controlLayout->setContentsMargins(2, 2, 2, 2);
    controlLayout->addWidget(m_pad);
    m_settings = new SettingsTab(scGPPC_Main);
    m_about = new TAboutHandlers(
        this, m_settings->scExP_About, m_settings->scLB_Site, [this]() { return App_Caption(); }, this);
    scGPPC_Main->addPage(controlPage, u"Control"_s, 0);
    scGPPC_Main->addPage(m_settings, u"Settings"_s, 3);
    scGPPC_Main->setCurrentIndex(0);

    auto* mainLayout = new QVBoxLayout(mainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(scGPPC_Main);
    setCentralWidget(mainPanel);

    // The middle panel is where event() sends control hints.
    scStatusBar = new StatusPanels(u"scStatusBar"_s, this);
    scStatusBar->addPanel(200, Qt::AlignLeft);
    scStatusBar->addPanel(100, Qt::AlignHCenter);
    scStatusBar->addPanel(100, Qt::AlignHCenter);
    setStatusBar(scStatusBar);

    // T_Refresh repeats; every other timer made here fires once per start.
    T_Refresh = makeTimer(u"T_Refresh"_s, 2000, false);
    T_Volume = makeTimer(u"T_Volume"_s, 500, true);
    T_Volume_Off = makeTimer(u"T_Volume_Off"_s, 2000, true);
    T_Move = makeTimer(u"T_Move"_s, 100, true);
    T_Server = makeTimer(u"T_Server"_s, 250, true);
    m_push = new TStatusPush(this);
    // T_Responce is the status push's own timer, not one made by makeTimer.
    T_Responce = m_push->timer();
    m_serverCommands = std::make_unique<TWindowCommands>(*this);
    // The server is handed the commands object, which must exist first.
    m_server = new TCommandServer(*m_serverCommands, this);
    T_KeyPressOff = makeTimer(u"T_KeyPressOff"_s, 150, true);
    m_joystick = new JoystickInput(platform::createJoystick(), this);
    T_Check_Box = makeTimer(u"T_Check_Box"_s, 100, true);
}

// Connects every settings switch, the combo boxes, the tab change, the pad's switch button, the
// timers and the joystick to their handlers. The discovery controller is created here, so it
// exists only once the window has been wired.
void TF_Main_Control::wireHandlers() {
    SettingsTab* s = m_settings;
    connect(s->scGPS_Show_Log, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_Show_LogChangeState);
    connect(s->scGPS_On_Top, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_On_TopChangeState);
    connect(s->scGPS_Pop_Menu, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_Pop_MenuChangeState);
    connect(s->scGPS_Show_Control, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_Show_ControlChangeState);
    connect(s->scGPS_Random, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_RandomChangeState);
    connect(s->scGPS_Mini_Control, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_Mini_ControlChangeState);
    connect(s->scGPS_Glue, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_GlueChangeState);
    connect(s->scGPS_Joystick, &SwitchButton::toggled, this, &TF_Main_Control::scGPS_JoystickChangeState);
    // Only a pick by the user changes the style; selecting from code does not.
    connect(s->scCB_Style, &QComboBox::activated, this, &TF_Main_Control::scCB_StyleChange);
    connect(s->scExP_About, &RollUpPanel::changingRollUpState, this, &TF_Main_Control::scExP_AboutChangingRollUpState);
    connect(scGPPC_Main, &QTabWidget::currentChanged, this, &TF_Main_Control::scGPPC_MainChangePage);
    connect(m_pad->scGPB_Switch, &PadButton::clicked, this, &TF_Main_Control::scGPB_SwitchClick);
    // Only a pick by the user changes the player; selecting from code does not.
    connect(s->scCB_Player, &QComboBox::activated, this, &TF_Main_Control::scCB_PlayerChange);
    m_discovery = new DiscoveryController(*this);
    connect(s->scGPB_Available_Players, &QPushButton::clicked, m_discovery,
            &DiscoveryController::scGPB_Available_PlayersClick);
    wireEntryControls();

    connect(T_Refresh, &QTimer::timeout, this, &TF_Main_Control::T_RefreshTimer);
    connect(T_Volume, &QTimer::timeout, this, &TF_Main_Control::T_VolumeTimer);
    connect(T_Volume_Off, &QTimer::timeout, this, &TF_Main_Control::T_Volume_OffTimer);
    connect(T_Move, &QTimer::timeout, this, &TF_Main_Control::T_MoveTimer);
    connect(T_Server, &QTimer::timeout, this, &TF_Main_Control::T_ServerTimer);
    connect(T_KeyPressOff, &QTimer::timeout, this, &TF_Main_Control::T_KeyPressOffTimer);
    // A joystick command takes the pad's road even while the window is inactive.
    connect(m_joystick, &JoystickInput::executeAction, this, [this](const QString& name) {
        // A name that is not in the action list is ignored.
        if (QAction* command = action(name)) {
            A_0AExecute(command);
        }
    });
    connect(m_joystick, &JoystickInput::activationFailed, this, [this]() {
        // Tag 1 marks the check-box timer, which runs T_Check_BoxTimer 100 ms after the last
        // failure.
        setTag(T_Check_Box, 1);
        Timer_Restart(T_Check_Box);
    });
    connect(T_Check_Box, &QTimer::timeout, this, &TF_Main_Control::T_Check_BoxTimer);
}

// Resets the module count and the close flag, switches the joystick off and forgets what it
// remembered, then zeroes the protocol version and the mute state before any answer arrives.
void TF_Main_Control::FormCreate() {
    Reset_Module_Count();
    Set_Module(u"FormCreate"_s, 0);
    Settings.n_Main_Close = 0;
    m_joystick->switchOff();
    m_joystick->clearRemembered();
    Main_Settings.n_Protocol_Version = 0;
    Main_Settings.n_Volume_Mute = 0;
    // The restorer is shared and made only if none exists yet. The section is restored before this
    // window is added to it.
    if (!WinRestorer) {
        WinRestorer = TWinRestorer::Create(true, kWhatSave);
    }
    WinRestorer->Restore_Section(nullptr, m_placement);
    WinRestorer->addWindow(&m_placement);

    // Empty parts are dropped and the rest are sorted case-insensitively and stably, keeping
    // duplicates. For example, "B|a|" gives a, then B.
    QStringList players = Settings.s_Players.split(u'|', Qt::SkipEmptyParts);
    std::stable_sort(players.begin(), players.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_settings->scCB_Player->addItems(players);

    m_settings->scCB_Style->clear();
    m_settings->scCB_Style->addItems(Theme_Names());

    // A path on the command line opens on a worker while the window comes up;
    // the second argument, if any, is not looked at.
    m_mediaOpen = new TMediaOpen(this);
    m_mediaOpen->setBusyCursor([](bool busy) {
        busy ? QApplication::setOverrideCursor(Qt::BusyCursor) : QApplication::restoreOverrideCursor();
    });
    // The server's "PLAY" with a path has set the fields the open reads.
    m_serverCommands->setMediaPlay([this](const QString&) { m_mediaOpen->Media_Play(); });
    // Any argument beyond the program's name counts. The path, "PLAY" and a thread flag of 1 are
    // set before Media_Play reads them.
    if (QCoreApplication::arguments().size() > 1) {
        Settings.s_Param1 = commandLineMediaPath();
        Settings.s_Param2 = u"PLAY"_s;
        Settings.n_Thread = 1;
        m_mediaOpen->Media_Play();
    }
}

// FormShow runs only on the first request to show, before the base class makes the window visible.
// A later hide and show does not repeat it.
void TF_Main_Control::setVisible(bool visible) {
    if (visible && !m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
    QMainWindow::setVisible(visible);
}

// Setting the remembered height one below the real one makes it differ, so Control_Main_GridPanel
// really lays out. For example, a height of 698 stores 697.
void TF_Main_Control::FormShow() {
    Set_Module(u"FormShow"_s, 956);
    m_laidOutHeight = height() - 1;
    Control_Main_GridPanel();
    m_maximiseMark = 0;
    // The start-up showed the busy cursor until the window is up.
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    Main_Settings.n_Key_Press = 1;
    Set_Timer_Refresh();
    Main_Settings.b_Version_Vixu = true;
    // For any user name other than kGlueUser, the Glue switch and the library label are hidden.
    if (Get_User_Name() != kGlueUser) {
        m_settings->scL_Show_Library->hide();
        m_settings->scGPS_Glue->hide();
    }
    Main_Settings.n_PosMaxVal = 0;
    Main_Settings.n_PosCurr = 0;
    addShowShortcuts();
    Set_Caption();
    Set_Active_Page();
    Select_Active_Player();
    // findText returns -1 for a theme that is not listed, which leaves no style selected.
    m_settings->scCB_Style->setCurrentIndex(m_settings->scCB_Style->findText(Active_Theme()));
    // The media-open pipeline's playlist kind is reset here once it exists.

    SettingsTab* s = m_settings;
    Str_To_Switch(s->scGPS_Show_Log, Settings.s_Show_Log, 0);
    Str_To_Switch(s->scGPS_On_Top, Settings.s_Form_On_Top, 0);
    Str_To_Switch(s->scGPS_Mini_Control, Settings.s_Mini_Control, 0);
    Str_To_Switch(s->scGPS_Show_Control, Settings.s_Show_Control, 0);
    Str_To_Switch(s->scGPS_Random, Settings.s_Show_Random, 0);
    Str_To_Switch(s->scGPS_Glue, Settings.s_Show_Glue, 0);
    Str_To_Switch(m_pad->scGPB_Switch, Settings.s_Show_Number, 1);
    Refresh_Swith();

    // Whether the entry exists; the switch's handler acts only from now on.
    s->scGPS_Pop_Menu->setChecked(Is_Shell_Verb_Registered(u"QARN"_s));
    setTag(s->scGPS_Pop_Menu, 1);
    Set_Style();
    // The server starts 250 ms after the first showing. T_ServerTimer then brings the joystick up.
    Timer_Restart(T_Server);
    processPendingMessages();
}

// Returning true consumes the tip, so QMainWindow does not also put it across the whole status
// bar.
bool TF_Main_Control::event(QEvent* event) {
    // The hint of the control under the mouse goes to the middle panel of
    // the status bar instead of over the whole bar.
    if (event->type() == QEvent::StatusTip) {
        ApplicationEventsHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TF_Main_Control::changeEvent(QEvent* event) {
    // The base class handles the event first. Activation enables or disables the actions, and a
    // window-state change such as a maximise or a restore goes to FormResize.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            FormActivate();
        } else {
            FormDeactivate();
        }
    } else if (event->type() == QEvent::WindowStateChange) {
        FormResize();
    }
}

void TF_Main_Control::FormActivate() {
    Set_Module(u"FormActivate"_s, 0);
    Enable_Action(true);
    processPendingMessages();
}

void TF_Main_Control::FormDeactivate() {
    Set_Module(u"FormDeactivate"_s, 1818);
    Enable_Action(false);
    processPendingMessages();
}

// The settings are written before the base class handles the close.
void TF_Main_Control::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TF_Main_Control::FormClose() {
    Set_Module(u"F_Main"_s, 1765);
    // The close flag is raised, then discovery, the joystick and the six listed timers are stopped
    // before the server, so none of them starts work while the window closes.
    Settings.n_Main_Close = 1;
    m_discovery->discovery().stop();
    m_joystick->switchOff();
    for (QTimer* timer : {T_Responce, T_Move, T_Refresh, T_Volume, T_Volume_Off, T_Server}) {
        Timer_Off(timer);
    }
    try {
        m_server->stop();
    } catch (...) {
        // Stopping never keeps the window from closing.
    }

    QComboBox* players = m_settings->scCB_Player;
    // With nothing selected (index -1) the active player is stored empty.
    Settings.s_ActivePlayer = players->currentIndex() >= 0 ? players->currentText() : QString();
    Settings.s_Players.clear();
    // Each item is followed by '|', so items a and B give "a|B|". FormCreate's split skips the
    // trailing empty part.
    for (int i = 0; i < players->count(); ++i) {
        Settings.s_Players += players->itemText(i) + u'|';
    }
    Settings.s_ActiveStyle = m_settings->scCB_Style->currentText();

    SettingsTab* s = m_settings;
    Settings.s_Show_Log = Switch_To_Str(s->scGPS_Show_Log, 0);
    Settings.s_Show_Random = Switch_To_Str(s->scGPS_Random, 0);
    Settings.s_Joystick = Switch_To_Str(s->scGPS_Joystick, 0);
    Settings.s_Show_Glue = Switch_To_Str(s->scGPS_Glue, 0);
    Settings.s_Form_On_Top = Switch_To_Str(s->scGPS_On_Top, 0);
    Settings.s_Pop_Menu = Switch_To_Str(s->scGPS_Pop_Menu, 0);
    Settings.s_Mini_Control = Switch_To_Str(s->scGPS_Mini_Control, 0);
    Settings.s_Show_Control = Switch_To_Str(s->scGPS_Show_Control, 0);
    Settings.s_Show_Number = Switch_To_Str(m_pad->scGPB_Switch, 1);
    try {
        WinRestorer->Save(&m_placement, kWhatSave, Settings);
    } catch (const std::exception& e) {
        // Logged like any exception that reaches the application; the window
        // still closes.
        ApplicationEventsException(&e);
    }
}

// Removes this window's placement before the shared restorer is released, so a later FormCreate
// makes a new one.
void TF_Main_Control::FormDestroy() {
    if (WinRestorer) {
        WinRestorer->removeWindow(&m_placement);
    }
    WinRestorer.reset();
}

void TF_Main_Control::T_ServerTimer() {
    Set_Module(u"T_Server"_s, 0);
    Timer_Off(T_Server);
    m_server->startOnLocalAddress();
    // The joystick comes up after the server's start was tried, either way.
    Str_To_Switch(m_settings->scGPS_Joystick, Settings.s_Joystick, 0);
}

// Replaces the Media_Play handler that FormCreate installed on the server commands.
void TF_Main_Control::setMediaPlay(std::function<void(const QString& path)> mediaPlay) {
    m_serverCommands->setMediaPlay(std::move(mediaPlay));
}

void TF_Main_Control::scGPS_JoystickChangeState(bool on) {
    // The switch is passed along with its state, so the joystick input can act on the switch
    // itself.
    m_joystick->scGPS_JoystickChangeState(m_settings->scGPS_Joystick, on);
}

void TF_Main_Control::scExP_AboutChangingRollUpState() { m_about->App_About(); }
