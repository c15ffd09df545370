#pragma once

#include "placed_window.h"

#include <QMainWindow>

#include <memory>

class AfterFirstPaint;
class ControlPad;
class DiscoveryController;
class JoystickInput;
class PadCommands;
class PageControl;
class PlayerList;
class QAction;
class QTimer;
class SettingsHandlers;
class SettingsTab;
class StatePoll;
class StateView;
class StatusPanels;
class TAnswerReader;
class TCommandServer;
class TStatusPush;
class TWindowCommands;
class TMediaOpen;
class SwitchButton;
class TAboutHandlers;
class VolumeControl;
class WindowLayout;

// The remote control's main window: the pad on the Control tab, the program's
// settings on the Settings tab and a status bar. It composes its parts and
// wires them; each concern is a class of its own that it owns: the actions
// and the road of a command (PadCommands, with its PressBurst), the volume
// slider (VolumeControl), the poll (StatePoll), the player list
// (PlayerList), the layout and gluing (WindowLayout), what an answer
// refreshes (StateView) and the Settings tab's handlers (SettingsHandlers);
// beside them the About text, discovery, media open, the joystick, the
// built-in server and the status push, each in its own folder. The players'
// answers to its commands go to its answer reader, which reads them into the
// state view.
class TF_Main_Control : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Main_Control(QWidget* parent = nullptr);
    ~TF_Main_Control() override;

    // "QARN VIXU" once the window has been shown, "QARN" before.
    QString App_Caption();
    void Set_Caption();

    // An action of the window's action list by name, or null.
    QAction* action(const QString& name) const;

    ControlPad* pad() const { return m_pad; }
    SettingsTab* settingsTab() const { return m_settings; }
    PadCommands* commands() const { return m_commands; }
    PlayerList* players() const { return m_players; }
    StateView* stateView() const { return m_view; }
    // The handler of the answers to the window's commands.
    TAnswerReader* answers() const { return m_answers.get(); }
    WindowLayout* windowLayout() const { return m_layout; }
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
    // What the server's commands do on the window (its "PLAY" runs the media open).
    TWindowCommands* serverCommands() const { return m_serverCommands.get(); }

    // The first showing runs FormShow before the window appears.
    void setVisible(bool visible) override;


protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void buildParts();

    // Life cycle.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void FormDestroy();

    void ApplicationEventsHint(const QString& hint);
    // The built-in server starts after the first showing; the joystick after it.
    void T_ServerTimer();

    PageControl* scGPPC_Main = nullptr;
    ControlPad* m_pad = nullptr;
    SettingsTab* m_settings = nullptr;
    StatusPanels* scStatusBar = nullptr;

    PadCommands* m_commands = nullptr;
    VolumeControl* m_volume = nullptr;
    StatePoll* m_poll = nullptr;
    WindowLayout* m_layout = nullptr;
    StateView* m_view = nullptr;
    PlayerList* m_players = nullptr;
    SettingsHandlers* m_settingsHandlers = nullptr;
    TAboutHandlers* m_about = nullptr;
    DiscoveryController* m_discovery = nullptr;
    TMediaOpen* m_mediaOpen = nullptr;
    JoystickInput* m_joystick = nullptr;
    TStatusPush* m_push = nullptr;
    std::unique_ptr<TWindowCommands> m_serverCommands;
    TCommandServer* m_server = nullptr;
    QTimer* T_Server = nullptr;
    // Sets the program's icon once the first paint has gone out.
    AfterFirstPaint* m_afterFirstPaint = nullptr;
    // The program's icon on the window and on the windows of ours already
    // shown (the log window opened at the start), which took theirs from
    // this one when they were made.
    void setProgramIcon();
    // The handler of the answers to the window's commands.
    std::shared_ptr<TAnswerReader> m_answers;

    WidgetPlacement m_placement{this};
    bool m_shownOnce = false;
};
