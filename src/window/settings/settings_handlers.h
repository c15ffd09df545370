#pragma once

#include <QObject>

class IPlacedWindow;
class JoystickInput;
class PadCommands;
class PageControl;
class QMainWindow;
class QTimer;
class SettingsTab;
class StatePoll;
class TAboutHandlers;
class WindowLayout;

// The handlers of the Settings tab: the window's own switches, the revert of
// a switch whose action failed (T_Check_Box), the style, the remembered tab,
// and the "Screen on/off" and "TV UI screen" buttons. A focused control of
// the tab keeps its keys from the pad (SettingsKeys).
class SettingsHandlers : public QObject {
    Q_OBJECT
public:
    // What T_Check_Box's tag asks the timer to turn back.
    enum class TCheckBoxRevert { None = 0, Joystick = 1, PopMenuOn = 2, PopMenuOff = 3 };

    SettingsHandlers(QMainWindow* window, SettingsTab* tab, PageControl* tabs, WindowLayout* layout, StatePoll* poll,
                     PadCommands* commands, TAboutHandlers* about, JoystickInput* joystick, IPlacedWindow* placement,
                     QObject* parent);

    void Set_Style();
    void Set_Active_Page();

    void scGPS_Show_LogChangeState(bool on);
    void scGPS_On_TopChangeState(bool on);
    void scGPS_Pop_MenuChangeState(bool on);
    void scGPS_Show_ControlChangeState(bool on);
    void scGPS_RandomChangeState(bool on);
    void scGPS_JoystickChangeState(bool on);
    void T_Check_BoxTimer();
    void scCB_StyleChange();
    void scGPPC_MainChangePage();
    void scGPB_Screen_on_offClick();
    void scGPB_TV_UIClick();
    void scExP_AboutChangingRollUpState();

private:
    void savePlacement();

    QMainWindow* m_window;
    SettingsTab* m_tab;
    PageControl* m_tabs;
    WindowLayout* m_layout;
    StatePoll* m_poll;
    PadCommands* m_commands;
    TAboutHandlers* m_about;
    JoystickInput* m_joystick;
    IPlacedWindow* m_placement;
    QTimer* T_Check_Box = nullptr;
};
