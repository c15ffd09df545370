#pragma once

#include "command_dispatch.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class ControlPad;
class HeldKeys;
class PadButton;
class PressBurst;
class TTimerHold;
class QAction;
class QWidget;

// The window's action list and the road of a command: a key or a pad button
// runs an action, the action's handler counts and sends it, and a press burst
// shows its pad button held down while sending only once. Also the pad's own
// controls that send: the text-entry panel's keys and the seek bar.
class PadCommands : public QObject {
    Q_OBJECT
public:
    // Creates the actions on `host` (their shortcuts work in its window) and
    // binds them to the pad's buttons.
    PadCommands(QWidget* host, ControlPad* pad, QObject* parent);

    // An action by name, or null.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    // The digit action A_0 ... A_9.
    QAction* digit(int k) const { return m_digits[k % 10]; }
    QAction* A_Status = nullptr;
    QAction* A_Pos = nullptr;
    QAction* A_Edit_Text = nullptr;
    QAction* A_Enter_Text = nullptr;
    QAction* A_Esc_Text = nullptr;

    PressBurst* pressBurst() const { return m_burst; }

    // Where the answers to the commands and the volume hint go.
    void setSendTargets(const TSendTargets& targets) { m_targets = targets; }
    // Sends command `nCommand` on behalf of `sender` (its help keyword);
    // `onWire` is told once its request is on the wire (TSendTargets).
    void sendCommand(QAction* sender, TSendCommand nCommand, const QString& sParam = {},
                     TSendMode nThread = smThreaded, std::function<void()> onWire = {});

    // The function keys and the Ctrl, Alt and Shift combinations of the
    // actions outside the keyboard-bound ones work in `window` too.
    void shareShortcutsWith(QWidget* window);
    // The media keys and plus and minus, added at the first showing.
    void addShowShortcuts();
    // The keyboard's actions follow the window's activation (`on` switches
    // them on only while the window is active); the text panel's two take
    // the other side. Text entry (F2, Edit) comes on only where the active
    // player's family has it.
    void Enable_Action(bool on);
    // Whether the active player's family has text entry; switches Edit now.
    void setTextEntryAllowed(bool allowed);
    // The window gained or lost the focus: the keyboard's actions follow,
    // unless the text panel is open.
    void windowActivationChanged(bool active);

    // The road of a pad command; the joystick and the built-in server come in
    // here too.
    void A_0AExecute(QAction* Sender);
    void B_2A(QAction* Sender, TSendCommand n_Type, std::function<void()> onWire = {});

    void scGPE_TextKeyDown(int key);
    void scGPPB_TrackMouseUp(Qt::MouseButton button, int x);

Q_SIGNALS:
    // A pad command runs (A_0AExecute): a joystick command still waiting is dropped.
    void padCommandStarted();
    // A digit or a player action picks the player entry at `index`.
    void playerChosen(int index);
    // The text panel is to open (1) or close (0).
    void textModeRequested(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions(QWidget* host);
    void bindAction(QAction* action, const QString& buttonName);

    void B_2(QAction* Sender, TSendCommand n_Type);
    void countAndSend(const QString& logPrefix, QAction* Sender, TSendCommand n_Type,
                      std::function<void()> onWire = {});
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

    ControlPad* m_pad;
    // The text panel's edit, watched for Enter and Esc; kept apart from the
    // pad, so that the filter never reaches into a pad being destroyed.
    QObject* m_textEdit = nullptr;
    PressBurst* m_burst = nullptr;
    HeldKeys* m_heldKeys = nullptr;
    TTimerHold* m_timerHold = nullptr;
    QHash<QString, QAction*> m_actions;
    QAction* m_digits[10] = {};
    QList<QAction*> m_keyboardActions;
    QList<QAction*> m_sharedShortcuts;
    TSendTargets m_targets;
    bool m_textEntryAllowed = true;
};
