#pragma once

#include "answer_handler.h"
#include "answer_parsing.h"
#include "command_dispatch.h"
#include "placed_window.h"

#include <QHash>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

class ControlPad;
class DiscoveryController;
class JoystickInput;
class PadButton;
class PageControl;
class QAction;
class QTimer;
class SettingsTab;
class StatusPanels;
class TAboutHandlers;
class SwitchButton;
class TMediaOpen;
class TCommandServer;
class TStatusPush;
class TWindowCommands;

// The remote control's main window: the pad on the Control tab, the program's
// settings on the Settings tab, a status bar, and the timers that drive the
// deferred work. The pad, the settings tab and the About panel are built in
// their own classes; the window wires them to its handlers. It takes the
// players' answers (IAnswerHandler) and shows what they say (IAnswerView).
class TF_Main_Control : public QMainWindow, public IAnswerHandler, public IAnswerView, public IVolumeHintView {
    Q_OBJECT
public:
    explicit TF_Main_Control(QWidget* parent = nullptr);
    ~TF_Main_Control() override;

    // "QARN VIXU" once the window has been shown, "QARN" before.
    QString App_Caption();
    // Glues a shown log window to the main window's left edge (the argument
    // is not used).
    void Form_Move(int n_pPar);

    // Answers of the players (main_control_state.cpp).
    void LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) override;
    void DuneStatus(const QString& s_pHost, const QString& s_pText) override;
    void ZidooStatus(const QString& s_pHost, const QString& s_pText) override;
    void ZippitiStatus(const QString& s_pHost, const QString& s_pText) override;

    // What an answer refreshes (main_control_state.cpp, main_control_entry.cpp).
    void Set_Text_Mode(int mode) override;
    void Set_Timer_Refresh() override;
    void Set_Volume() override;
    void Set_Track() override;
    void Show_Log_Values() override;
    void Set_Status_Bar() override;
    void Repaint_Play_Pause() override;
    void Restart_Status_Push() override;
    void Process_Messages() override;
    void setVolumeHint(const QString& hint) override;

    // The road of a pad command (main_control_actions.cpp); the joystick and
    // the built-in server come in here too.
    void A_0AExecute(QAction* Sender);
    void B_2A(QAction* Sender, int n_Type);
    // Makes the player entry at `index` of the list the active player.
    void Change_Players(int index);
    // Adds Settings.s_ActivePlayer to the player list unless it is there.
    void Add_Player();
    void Refresh_Swith();

    // An action of the window's action list by name, or null.
    QAction* action(const QString& name) const { return m_actions.value(name); }

    SwitchButton* showLogSwitch() const;
    QTimer* moveTimer() const { return T_Move; }
    ControlPad* pad() const { return m_pad; }
    SettingsTab* settingsTab() const { return m_settings; }
    TAboutHandlers* about() const { return m_about; }
    // The "+" button's player discovery.
    DiscoveryController* discovery() const { return m_discovery; }
    // Opens media on the active player (Media_Play): the command-line path and
    // the built-in server's "PLAY" go through it, on the main thread.
    TMediaOpen* mediaOpen() const { return m_mediaOpen; }
    JoystickInput* joystick() const { return m_joystick; }
    // The built-in HTTP server and the status push to the companion program.
    TCommandServer* commandServer() const { return m_server; }
    TStatusPush* statusPush() const { return m_push; }
    // The media open that a server command "PLAY" with a path runs.
    void setMediaPlay(std::function<void(const QString& path)> mediaPlay);

    // The first showing runs FormShow before the window appears.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the window's saves write of its placement.
    static inline const STWhatSave kWhatSave = TWhatSave::size | TWhatSave::location | TWhatSave::state;

    void buildWindow();
    void wireHandlers();
    QTimer* makeTimer(const QString& name, int interval, bool singleShot);

    // Life cycle.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void FormDestroy();

    // The Settings tab's switches, styles, tab and caption.
    void scGPS_Show_LogChangeState(bool on);
    void scGPS_On_TopChangeState(bool on);
    void scGPS_Pop_MenuChangeState(bool on);
    void scGPS_Show_ControlChangeState(bool on);
    void scGPS_RandomChangeState(bool on);
    void T_Check_BoxTimer();
    void scCB_StyleChange();
    void Set_Style();
    void scGPPC_MainChangePage();
    void Set_Active_Page();
    void Set_Caption();

    // The action list (main_control_actions.cpp).
    void createActions();
    void bindAction(QAction* action, const QString& buttonName);
    void addShowShortcuts();
    void sendCommand(QAction* sender, int nCommand, const QString& sParam = {}, int nThread = 1);
    void KeyPressOn(QAction* Sender, PadButton* button);
    void KeyPressOff(PadButton* button);
    void T_KeyPressOffTimer();
    void B_2(QAction* Sender, int n_Type);
    void countAndSend(const QString& logPrefix, QAction* Sender, int n_Type);
    void A_0Execute(QAction* Sender);
    void A_1Execute(QAction* Sender);
    void A_PowerExecute(QAction* Sender);
    void A_StatusExecute(QAction* Sender);
    void A_Status_PlayExecute(QAction* Sender);
    void A_P1Execute(QAction* Sender);
    void A_Minus_10Execute(QAction* Sender);
    void A_Vol_10Execute(QAction* Sender);
    void A_Black_ScreenExecute(QAction* Sender);
    void A_Edit_TextExecute(QAction* Sender);
    void A_Enter_TextExecute(QAction* Sender);
    void A_Esc_TextExecute(QAction* Sender);
    void Enable_Action(bool on);
    void ApplicationEventsHint(const QString& hint);

    // The player list and the number pad's two faces (main_control_players.cpp).
    void Select_Active_Player();
    void Set_Type_Player_Controls();
    void scCB_PlayerChange(int index);
    void scGPB_SwitchClick();
    void setBTN_Number(PadButton* button, QAction* action);
    void setBTN_Player(PadButton* button, const QString& entry, const QString& name);
    PadButton* numberButton(int k) const;
    void savePlayerChoice();

    // Text entry, volume slider, seek bar and the screen buttons (main_control_entry.cpp).
    void wireEntryControls();
    void scGPE_TextKeyDown(int key);
    void scTB_VolumeMouseUp();
    void T_VolumeTimer();
    void T_Volume_OffTimer();
    void scGPPB_TrackMouseUp(Qt::MouseButton button, int x);
    void scGPB_Screen_on_offClick();
    void scGPB_TV_UIClick();

    // Pad layout, gluing, maximise and mini mode.
    void MoveMessage();
    void FormCanResize();
    void FormResize();
    void T_MoveTimer();
    void Control_Main_GridPanel();
    void scGPS_Mini_ControlChangeState(bool on);
    void scGPS_GlueChangeState(bool on);

    // The poll (main_control_state.cpp).
    void T_RefreshTimer();

    // Handlers whose work comes with the joystick, the built-in server, the
    // status push and the About text.
    void T_ServerTimer();
    void scGPS_JoystickChangeState(bool on);
    void scExP_AboutChangingRollUpState();

    QHash<QString, QAction*> m_actions;
    // The pad button that a press burst of an action holds down.
    QHash<QAction*, PadButton*> m_pressButtons;
    QList<PadButton*> m_releaseOrder;
    QList<QAction*> m_keyboardActions;

    PageControl* scGPPC_Main = nullptr;
    ControlPad* m_pad = nullptr;
    SettingsTab* m_settings = nullptr;
    TAboutHandlers* m_about = nullptr;
    StatusPanels* scStatusBar = nullptr;
    DiscoveryController* m_discovery = nullptr;
    JoystickInput* m_joystick = nullptr;

    QTimer* T_Refresh = nullptr;
    QTimer* T_Volume = nullptr;
    QTimer* T_Volume_Off = nullptr;
    QTimer* T_Move = nullptr;
    QTimer* T_Server = nullptr;
    QTimer* T_Responce = nullptr;
    QTimer* T_KeyPressOff = nullptr;
    QTimer* T_Check_Box = nullptr;

    std::unique_ptr<TWindowCommands> m_serverCommands;
    TCommandServer* m_server = nullptr;
    TStatusPush* m_push = nullptr;

    WidgetPlacement m_placement{this};
    TMediaOpen* m_mediaOpen = nullptr;
    bool m_shownOnce = false;
    // The window height the pad was last laid out for.
    int m_laidOutHeight = 0;
    // Whether that layout made room for the open text panel.
    bool m_laidOutForTextPanel = false;
    // 1 while the log window waits to come back after a maximise.
    int m_maximiseMark = 0;
    bool m_wasMaximised = false;
};

// The one main window of the process; null before it exists and after it is gone.
extern TF_Main_Control* F_Main_Control;
