#pragma once

#include "placed_window.h"

#include <QMainWindow>

class ControlPad;
class PageControl;
class QTimer;
class SettingsTab;
class StatusPanels;
class SwitchButton;

// The remote control's main window: the pad on the Control tab, the program's
// settings on the Settings tab, a status bar, and the timers that drive the
// deferred work. The pad, the settings tab and the About panel are built in
// their own classes; the window wires them to its handlers.
class TF_Main_Control : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Main_Control(QWidget* parent = nullptr);
    ~TF_Main_Control() override;

    // "QARN VIXU" once the window has been shown, "QARN" before.
    QString App_Caption();
    // Glues a shown log window to the main window's left edge (the argument
    // is not used).
    void Form_Move(int n_pPar);
    // Applies a pending poll delay (Main_Settings.n_Key_Press) to T_Refresh.
    void Set_Timer_Refresh();

    SwitchButton* showLogSwitch() const;
    QTimer* moveTimer() const { return T_Move; }
    ControlPad* pad() const { return m_pad; }
    SettingsTab* settingsTab() const { return m_settings; }

    // The first showing runs FormShow before the window appears.
    void setVisible(bool visible) override;

protected:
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
    void Select_Active_Player();

    // Pad layout, gluing, maximise and mini mode.
    void MoveMessage();
    void FormCanResize();
    void FormResize();
    void T_MoveTimer();
    void Control_Main_GridPanel();
    void scGPS_Mini_ControlChangeState(bool on);
    void scGPS_GlueChangeState(bool on);

    // Handlers whose work comes with the protocol, the actions, the joystick,
    // the built-in server and the About text.
    void T_RefreshTimer();
    void T_VolumeTimer();
    void T_Volume_OffTimer();
    void T_ServerTimer();
    void T_ResponceTimer();
    void T_KeyPressOffTimer();
    void T_KeyPressOnTimer();
    void scGPS_JoystickChangeState(bool on);
    void scGPB_SwitchClick();
    void scExP_AboutChangingRollUpState();

    PageControl* scGPPC_Main = nullptr;
    ControlPad* m_pad = nullptr;
    SettingsTab* m_settings = nullptr;
    StatusPanels* scStatusBar = nullptr;

    QTimer* T_Refresh = nullptr;
    QTimer* T_Volume = nullptr;
    QTimer* T_Volume_Off = nullptr;
    QTimer* T_Move = nullptr;
    QTimer* T_Server = nullptr;
    QTimer* T_Responce = nullptr;
    QTimer* T_KeyPressOff = nullptr;
    QTimer* T_KeyPressOn = nullptr;
    QTimer* T_Check_Box = nullptr;

    WidgetPlacement m_placement{this};
    bool m_shownOnce = false;
    // The window height the pad was last laid out for.
    int m_laidOutHeight = 0;
    // 1 while the log window waits to come back after a maximise.
    int m_maximiseMark = 0;
    bool m_wasMaximised = false;
};

// The one main window of the process; null before it exists and after it is gone.
extern TF_Main_Control* F_Main_Control;
