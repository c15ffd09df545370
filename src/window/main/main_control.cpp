/*
 * Builds and runs the main window: a page control holding the control pad and the settings tab, a
 * status bar, and helpers for commands, polling, the view of the state, volume, joystick, players,
 * discovery and the command server. The constructor runs `buildWindow` for the widgets,
 * `buildParts` for the helpers and their connections, then `FormCreate` to restore placement and
 * load players. The first `setVisible` runs `FormShow`, which applies the saved switches and
 * restarts `T_Server`; its timeout starts the server and then the joystick. `FormClose` stops the
 * helpers and saves the settings; the destructor deletes the server, the log window and the
 * restorer, in that order.
 */
#include "main_control.h"

#include "about_handlers.h"
#include "after_first_paint.h"
#include "action_table.h"
#include "answer_reader.h"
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
#include "media_scan.h"
#include "module_trace.h"
#include "pad_button.h"
#include "pad_commands.h"
#include "pad_glyph_installer.h"
#include "page_control.h"
#include "player_entry.h"
#include "player_list.h"
#include "press_burst.h"
#include "settings.h"
#include "settings_handlers.h"
#include "settings_tab.h"
#include "state_poll.h"
#include "state_view.h"
#include "status_panels.h"
#include "status_push.h"
#include "switch_button.h"
#include "tag.h"
#include "theme.h"
#include "transport.h"
#include "ui_font.h"
#include "volume_control.h"
#include "win_restorer.h"
#include "window_commands.h"
#include "window_images.h"
#include "window_layout.h"
#include "window_timings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The one user who sees the Glue switch; everyone else has it hidden.
const QString kGlueUser = u"qarn"_s;

}  // namespace

TF_Main_Control::TF_Main_Control(QWidget* parent) : QMainWindow(parent) {
    setObjectName(u"F_Main_Control"_s);
    setWindowTitle(u"QARN"_s);
    // Created first; its work sets the program icon after the first paint, as begun and watched in
    // `setVisible`.
    m_afterFirstPaint = new AfterFirstPaint([this]() { setProgramIcon(); }, this);
    setFont(uiFont(kUiTextPx));
    setMinimumSize(430, 220);
    resize(431, 698);
    buildWindow();
    // Needs `m_pad`, `m_settings`, `scGPPC_Main` and `scStatusBar`, which `buildWindow` makes.
    buildParts();
    // A log line shows while the log switch is on and the log window exists;
    // the log window itself ignores lines while hidden.
    Set_Log_Sink([this](const QString& text) {
        if (m_settings->scGPS_Show_Log->isChecked() && F_Log != nullptr) {
            F_Log->Log(text);
        }
    });
    FormCreate();
}

TF_Main_Control::~TF_Main_Control() {
    // Emptied first, so no line logged during teardown reaches a lambda whose `this` is half
    // destroyed.
    Set_Log_Sink({});
    delete m_server;  // before the commands it carries out
    m_server = nullptr;
    // The log window's destructor clears `F_Log` and unregisters its placement; `WinRestorer` must
    // still exist for that, so `FormDestroy` comes after.
    delete F_Log;
    FormDestroy();
}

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
    scGPPC_Main->addPage(controlPage, u"Control"_s, 0);
    scGPPC_Main->addPage(m_settings, u"Settings"_s, 3);
    scGPPC_Main->setCurrentIndex(0);

    auto* mainLayout = new QVBoxLayout(mainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(scGPPC_Main);
    setCentralWidget(mainPanel);

    scStatusBar = new StatusPanels(u"scStatusBar"_s, this);
    // Panel 1, the middle one, receives the hints in `ApplicationEventsHint`.
    scStatusBar->addPanel(200, Qt::AlignLeft);
    scStatusBar->addPanel(100, Qt::AlignHCenter);
    scStatusBar->addPanel(100, Qt::AlignHCenter);
    setStatusBar(scStatusBar);
}

void TF_Main_Control::buildParts() {
    const TWindowTimings& timings = windowTimings();
    // Made first, since the volume control, poll, view, joystick and player list all take
    // `m_commands`.
    m_commands = new PadCommands(this, m_pad, this);
    m_volume = new VolumeControl(
        m_pad->scTB_Volume, m_pad->button(u"scB_Mute"_s),
        [this](int volume) { m_commands->sendCommand(m_commands->A_Pos, cmVolume, QString::number(volume)); }, this);
    m_poll = new StatePoll(
        scGPPC_Main, [this]() { m_commands->sendCommand(m_commands->A_Status, cmStatus); }, this);
    m_layout = new WindowLayout(this, m_pad, scStatusBar, m_settings->scGPS_Show_Log, this);
    m_push = new TStatusPush(this);
    m_view = new StateView(m_pad, m_commands, m_layout, m_poll, m_volume, scStatusBar, m_push, this);
    m_answers = std::make_shared<TAnswerReader>(*m_view);
    m_commands->setSendTargets({m_answers, m_volume});
    m_joystick = new JoystickInput(platform::createJoystick(), this);
    // A joystick command takes the pad's road even while the window is
    // inactive; a pad command drops the joystick's waiting one, and the end of
    // a press burst ends what the joystick remembers.
    connect(m_joystick, &JoystickInput::executeAction, m_commands, [this](const QString& name) {
        if (QAction* command = m_commands->action(name)) {
            m_commands->A_0AExecute(command);
        }
    });
    connect(m_commands, &PadCommands::padCommandStarted, m_joystick, &JoystickInput::cancelPending);
    connect(m_commands->pressBurst(), &PressBurst::burstEnded, m_joystick, &JoystickInput::pressBurstEnded);
    m_serverCommands = std::make_unique<TWindowCommands>(*m_commands, m_settings->scGPS_Random);
    // Parented to this window, yet deleted in the destructor: `m_serverCommands` is a member and
    // would be gone before Qt deletes the children.
    m_server = new TCommandServer(*m_serverCommands, this);
    m_players = new PlayerList(
        m_settings->scCB_Player, m_pad, m_commands, &m_placement, [this]() { Set_Caption(); }, this);
    // Qt calls these four slots in the order they are connected: the poll forgets answers, waiting
    // requests are dropped, then the view forgets the player and shows the missing-player words.
    connect(m_players, &PlayerList::activePlayerChanged, m_poll, &StatePoll::forgetAnswers);
    // What still waits for the previous player would reach it after the switch.
    connect(m_players, &PlayerList::activePlayerChanged, this,
            []() { dropRequestsToOtherPlayers(Host_From_Player(Settings.s_ActivePlayer)); });
    // What the previous player said goes first; then the missing-player words, if any.
    connect(m_players, &PlayerList::activePlayerChanged, m_view, &StateView::Forget_Player);
    connect(m_players, &PlayerList::activePlayerChanged, m_view, &StateView::Show_Player_Missing);
    m_about = new TAboutHandlers(
        this, m_settings->scExP_About, m_settings->scLB_Site, [this]() { return App_Caption(); }, this);
    m_settingsHandlers = new SettingsHandlers(this, m_settings, scGPPC_Main, m_layout, m_poll, m_commands, m_about,
                                              m_joystick, &m_placement, this);
    m_discovery = new DiscoveryController(this, *m_players, m_pad, m_settings->scCB_Player, this);
    connect(m_settings->scGPB_Available_Players, &QPushButton::clicked, m_discovery,
            &DiscoveryController::scGPB_Available_PlayersClick);

    // `T_ServerTimer` turns it off, so the server is started once for each `Timer_Restart`.
    T_Server = makeWindowTimer(this, u"T_Server"_s, timings.serverMs, true);
    connect(T_Server, &QTimer::timeout, this, &TF_Main_Control::T_ServerTimer);

    // Every control with a hint shows it in the status bar too.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->statusTip().isEmpty() && !widget->toolTip().isEmpty()) {
            widget->setStatusTip(widget->toolTip());
        }
    }
}

QAction* TF_Main_Control::action(const QString& name) const { return m_commands->action(name); }

void TF_Main_Control::FormCreate() {
    Reset_Module_Count();
    Set_Module(u"FormCreate"_s, 0);
    Settings.n_Main_Close = 0;
    m_joystick->switchOff();
    m_joystick->clearRemembered();
    Main_Settings.n_Protocol_Version = 0;
    Main_Settings.n_Volume_Mute = 0;
    // The restorer is made only once; `FormDestroy` resets it.
    if (!WinRestorer) {
        WinRestorer = TWinRestorer::Create(true, kWhatSave);
    }
    // The saved place is applied before the window is registered and before it is first shown.
    WinRestorer->Restore_Section(nullptr, m_placement);
    WinRestorer->addWindow(&m_placement);

    m_players->load();

    m_settings->scCB_Style->clear();
    m_settings->scCB_Style->addItems(Theme_Names());

    // A path on the command line opens on a worker while the window comes up;
    // the second argument, if any, is not looked at.
    m_mediaOpen = new TMediaOpen(this);
    m_mediaOpen->setSendTargets({m_answers, m_volume});
    m_mediaOpen->setBusyCursor([](bool busy) {
        busy ? QApplication::setOverrideCursor(Qt::BusyCursor) : QApplication::restoreOverrideCursor();
    });
    // The server's "PLAY" with a path has set the fields the open reads.
    m_serverCommands->setMediaPlay([this](const QString&) { m_mediaOpen->Media_Play(); });
    // The first argument is the program itself, so more than one means a path was given.
    if (QCoreApplication::arguments().size() > 1) {
        Settings.s_Param1 = commandLineMediaPath();
        Settings.s_Param2 = u"PLAY"_s;
        Settings.n_Thread = 1;
        m_mediaOpen->Media_Play();
    }
}

void TF_Main_Control::setVisible(bool visible) {
    // Only the first showing starts the thread-pool limit and runs `FormShow`, both before the
    // window appears.
    const bool first = visible && !m_shownOnce;
    if (first) {
        m_shownOnce = true;
        m_afterFirstPaint->begin();
        FormShow();
    }
    QMainWindow::setVisible(visible);
    // `watch` needs the native window, which exists once the window is shown; nothing is watched
    // if the show did not take effect.
    if (first && isVisible()) {
        m_afterFirstPaint->watch(windowHandle());
    }
}

void TF_Main_Control::setProgramIcon() {
    setWindowIcon(App_Icon());
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only top-level children that already have a native window get the icon set on it again.
        if (widget->isWindow() && widget->windowHandle() != nullptr) {
            widget->windowHandle()->setIcon(widget->windowIcon());
        }
    }
}

void TF_Main_Control::FormShow() {
    Set_Module(u"FormShow"_s, 956);
    m_layout->firstShow();
    // The start-up showed the busy cursor until the window is up.
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    Main_Settings.n_Key_Press = 1;
    m_poll->Set_Timer_Refresh();
    Main_Settings.b_Version_Vixu = true;
    if (Get_User_Name() != kGlueUser) {
        m_settings->scL_Show_Library->hide();
        m_settings->scGPS_Glue->hide();
    }
    Main_Settings.n_PosMaxVal = 0;
    Main_Settings.n_PosCurr = 0;
    m_commands->addShowShortcuts();
    m_settingsHandlers->Set_Active_Page();
    // Sets the caption too, once the active player is known.
    m_players->Select_Active_Player();
    m_view->Show_Player_Missing();
    m_settings->scCB_Style->setCurrentIndex(m_settings->scCB_Style->findText(Active_Theme()));
    // Folders open through PLS playlists.
    n_PlayList_Type = 0;

    SettingsTab* s = m_settings;
    Str_To_Switch(s->scGPS_Show_Log, Settings.s_Show_Log, 0);
    Str_To_Switch(s->scGPS_On_Top, Settings.s_Form_On_Top, 0);
    Str_To_Switch(s->scGPS_Mini_Control, Settings.s_Mini_Control, 0);
    Str_To_Switch(s->scGPS_Show_Control, Settings.s_Show_Control, 0);
    Str_To_Switch(s->scGPS_Random, Settings.s_Show_Random, 0);
    Str_To_Switch(s->scGPS_Glue, Settings.s_Show_Glue, 0);
    Str_To_Switch(m_pad->scGPB_Switch, Settings.s_Show_Number, 1);
    m_players->Refresh_Swith();

    // Whether the entry exists; the switch's handler acts only from now on.
    s->scGPS_Pop_Menu->setChecked(Is_Shell_Verb_Registered(u"QARN"_s));
    setTag(s->scGPS_Pop_Menu, 1);
    m_settingsHandlers->Set_Style();
    // Restarts `T_Server`, whose timeout starts the command server.
    Timer_Restart(T_Server);
}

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
    QMainWindow::changeEvent(event);
    if (m_layout == nullptr) {
        return;  // still being built
    }
    if (event->type() == QEvent::ActivationChange) {
        // `m_commands` is told on every change of activation, in both directions.
        if (isActiveWindow()) {
            FormActivate();
        } else {
            FormDeactivate();
        }
    } else if (event->type() == QEvent::WindowStateChange) {
        // A change such as minimising or maximising lays the window out again.
        m_layout->FormResize();
    }
}

void TF_Main_Control::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // `m_layout` is null while the constructor is still building, and move or resize events can
    // come then.
    if (m_layout != nullptr) {
        m_layout->MoveMessage();
    }
}

void TF_Main_Control::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_layout != nullptr) {
        m_layout->FormCanResize();
        m_layout->FormResize();
    }
}

void TF_Main_Control::FormActivate() {
    Set_Module(u"FormActivate"_s, 0);
    m_commands->windowActivationChanged(true);
}

void TF_Main_Control::FormDeactivate() {
    Set_Module(u"FormDeactivate"_s, 1818);
    m_commands->windowActivationChanged(false);
}

void TF_Main_Control::ApplicationEventsHint(const QString& hint) {
    Set_Module(u"ApplicationEventsHint"_s, 0);
    // Goes through `Hint_Text` before it is shown in panel 1.
    scStatusBar->setPanelText(1, Hint_Text(hint));
}

void TF_Main_Control::closeEvent(QCloseEvent* event) {
    // Runs before the base class handles the event, so everything is stopped and saved before the
    // window closes.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TF_Main_Control::FormClose() {
    Set_Module(u"F_Main"_s, 1765);
    // `FormCreate` sets it back to 0; it stays 1 from here on.
    Settings.n_Main_Close = 1;
    // Everything that sends or receives is stopped before the settings are read into `Settings`
    // and saved.
    m_discovery->discovery().stop();
    m_mediaOpen->stop();  // a folder scan still running writes and sends nothing
    m_joystick->switchOff();
    m_push->stop();
    m_layout->stop();
    m_poll->stop();
    m_volume->stop();
    Timer_Off(T_Server);
    try {
        m_server->stop();
    } catch (...) {
        // Stopping never keeps the window from closing.
    }

    m_players->store();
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
        // Uses `kWhatSave`, the same value the restorer was created with in `FormCreate`.
        WinRestorer->Save(&m_placement, kWhatSave, Settings);
    } catch (const std::exception& e) {
        // Logged like any exception that reaches the application; the window
        // still closes.
        ApplicationEventsException(&e);
    }
}

void TF_Main_Control::FormDestroy() {
    if (WinRestorer) {
        WinRestorer->removeWindow(&m_placement);
    }
    // Runs from the destructor after `F_Log` was deleted, so the log window could still unregister
    // itself.
    WinRestorer.reset();
}

void TF_Main_Control::T_ServerTimer() {
    Set_Module(u"T_Server"_s, 0);
    // Turned off first, so the server start runs only once for each restart of the timer.
    Timer_Off(T_Server);
    m_server->startOnLocalAddress();
    // The joystick comes up after the server's start was tried, either way.
    Str_To_Switch(m_settings->scGPS_Joystick, Settings.s_Joystick, 0);
}

// After `FormShow`, with an active player P, the title reads "QARN VIXU [P]".
void TF_Main_Control::Set_Caption() { setWindowTitle(App_Caption() + u" ["_s + Settings.s_ActivePlayer + u']'); }

QString TF_Main_Control::App_Caption() {
    Set_Module(u"App_Caption"_s, 2413);
    // `b_Version_Vixu` becomes true in `FormShow`, so before the first showing this returns
    // "QARN".
    return Main_Settings.b_Version_Vixu ? u"QARN VIXU"_s : u"QARN"_s;
}
