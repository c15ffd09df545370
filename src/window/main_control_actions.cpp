// The window's action list and the road of a command: a key or a pad button
// runs an action, the action's handler counts and sends it, and a press burst
// shows its pad button held down while sending only once.

#include "main_control.h"

#include "action_sender.h"
#include "action_table.h"
#include "control_pad.h"
#include "helpers.h"
#include "joystick_input.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "pad_button.h"
#include "settings.h"
#include "status_panels.h"
#include "tag.h"

#include <QAction>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Handler = void (TF_Main_Control::*)(QAction*);

}  // namespace

// Builds one QAction per table row, keeps the row's strings and numbers as properties that
// ActionSender, actionTag and actionHelpContext read back, and files it in m_actions by name. The
// later loops look actions up by name, so all rows must exist first, and every name in the other
// tables must be a row's name.
void TF_Main_Control::createActions() {
    // Maps a row's enum to a member function. None, or any value with no case here, gives nullptr,
    // so that row (A_Pos, A_Cancel) runs nothing when triggered.
    const auto handlerOf = [](TActionHandler handler) -> Handler {
        switch (handler) {
            case TActionHandler::A_0AExecute:
                return &TF_Main_Control::A_0AExecute;
            case TActionHandler::A_0Execute:
                return &TF_Main_Control::A_0Execute;
            case TActionHandler::A_1Execute:
                return &TF_Main_Control::A_1Execute;
            case TActionHandler::A_PowerExecute:
                return &TF_Main_Control::A_PowerExecute;
            case TActionHandler::A_StatusExecute:
                return &TF_Main_Control::A_StatusExecute;
            case TActionHandler::A_Status_PlayExecute:
                return &TF_Main_Control::A_Status_PlayExecute;
            case TActionHandler::A_P1Execute:
                return &TF_Main_Control::A_P1Execute;
            case TActionHandler::A_Minus_10Execute:
                return &TF_Main_Control::A_Minus_10Execute;
            case TActionHandler::A_Vol_10Execute:
                return &TF_Main_Control::A_Vol_10Execute;
            case TActionHandler::A_Black_ScreenExecute:
                return &TF_Main_Control::A_Black_ScreenExecute;
            case TActionHandler::A_Edit_TextExecute:
                return &TF_Main_Control::A_Edit_TextExecute;
            case TActionHandler::A_Enter_TextExecute:
                return &TF_Main_Control::A_Enter_TextExecute;
            case TActionHandler::A_Esc_TextExecute:
                return &TF_Main_Control::A_Esc_TextExecute;
            case TActionHandler::None:
                break;
        }
        return nullptr;
    };

    for (const TActionRow& row : Action_Rows()) {
        const QString name = QString::fromUtf16(row.name);
        auto* action = new QAction(QString::fromUtf16(row.caption), this);
        action->setObjectName(name);
        action->setStatusTip(QString::fromUtf16(row.hint));
        action->setProperty("Category", QString::fromUtf16(row.category));
        action->setProperty("HelpKeyword", QString::fromUtf16(row.helpKeyword));
        action->setProperty("Tag", row.tag);
        action->setProperty("HelpContext", row.helpContext);
        // A row with kNone (combined value 0) gets no shortcut even when its hint names a key. The
        // volume and mute keys of such rows come later from addShowShortcuts.
        if (row.shortcut.toCombined() != 0) {
            action->setShortcut(QKeySequence(row.shortcut));
        }
        addAction(action);
        m_actions.insert(name, action);
        if (const Handler handler = handlerOf(row.handler)) {
            // The lambda hands over the action itself, so one handler serves many rows and tells
            // them apart by text, tag or help context. The checked flag of triggered is dropped.
            connect(action, &QAction::triggered, this, [this, action, handler]() { (this->*handler)(action); });
        }
        bindAction(action, QString::fromUtf16(row.boundControl));
    }
    for (const TActionKey& extra : Extra_Shortcuts()) {
        QAction* target = action(QString::fromUtf16(extra.action));
        // This appends rather than replaces, so A_Enter keeps Return and also answers the keypad's
        // Enter.
        target->setShortcuts(target->shortcuts() << QKeySequence(extra.key));
    }
    // Both text-panel actions start off, and the enabledChanged link made in bindAction carries
    // this to the Ok and Cancel buttons.
    action(u"A_Enter_Text"_s)->setEnabled(false);
    action(u"A_Esc_Text"_s)->setEnabled(false);

    // Several actions share one button (three each on scB_V_Down and scB_V_Up), so their bursts
    // share that button's held state.
    for (const TPressButton& press : Press_Buttons()) {
        m_pressButtons.insert(action(QString::fromUtf16(press.action)),
                              m_pad->button(QString::fromUtf16(press.button)));
    }
    // Only buttons listed here are released when a burst ends.
    for (const char16_t* name : Release_Order()) {
        m_releaseOrder << m_pad->button(QString::fromUtf16(name));
    }
    for (const char16_t* name : Keyboard_Actions()) {
        m_keyboardActions << action(QString::fromUtf16(name));
    }
    // Every control with a hint shows it in the status bar too.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->statusTip().isEmpty() && !widget->toolTip().isEmpty()) {
            widget->setStatusTip(widget->toolTip());
        }
    }
}

// Links a pad button to its action: a click triggers the action, and from now on the button's
// enabled state follows the action's. An empty name skips the lookup, and a name with no button
// leaves the action unbound.
void TF_Main_Control::bindAction(QAction* action, const QString& buttonName) {
    PadButton* button = buttonName.isEmpty() ? nullptr : m_pad->button(buttonName);
    if (button == nullptr) {
        return;
    }
    connect(button, &PadButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(action->isEnabled());
    // A hint or caption of the button's own stays; an empty one follows the action.
    if (button->toolTip().isEmpty()) {
        button->setToolTip(action->statusTip());
    }
    if (button->text().isEmpty()) {
        button->setText(action->text());
    }
}

// Each call appends again, so a second call would list every key twice.
void TF_Main_Control::addShowShortcuts() {
    for (const TActionKey& added : Show_Shortcuts()) {
        QAction* target = action(QString::fromUtf16(added.action));
        target->setShortcuts(target->shortcuts() << QKeySequence(added.key));
    }
}

// The adapter lives on the stack for this call only and gives Send the action's help keyword.
void TF_Main_Control::sendCommand(QAction* sender, int nCommand, const QString& sParam, int nThread) {
    const ActionSender adapter(sender);
    Send(&adapter, nCommand, sParam, nThread);
}

// Any waiting joystick command is cancelled first. An action in the press table goes through
// KeyPressOn and so sends once per burst. Any other action, such as A_Slow, sends on every
// execution, so holding L sends each repeat.
void TF_Main_Control::A_0AExecute(QAction* Sender) {
    Set_Module(u"A_0AExecute"_s, 1019);
    m_joystick->cancelPending();  // a joystick command still waiting is dropped
    if (PadButton* button = m_pressButtons.value(Sender)) {
        KeyPressOn(Sender, button);
    } else {
        B_2A(Sender, 0);
    }
}

// Every press, first or repeated, marks the button held and restarts T_KeyPressOff. The burst
// therefore lasts until one timer interval passes with no further press.
void TF_Main_Control::KeyPressOn(QAction* Sender, PadButton* button) {
    Set_Module(u"KeyPressOn"_s, 828);
    // Only the first press of a burst sends: a held key's repeats do not.
    if (button->tag() == 0) {
        B_2A(Sender, 0);
    }
    button->setTag(1);
    button->setHeldDown(true);
    Timer_Restart(T_KeyPressOff);
}

// Releases every listed button, not only the pressed one; KeyPressOff leaves alone any button not
// marked held. Only after that is the joystick told the burst is over.
void TF_Main_Control::T_KeyPressOffTimer() {
    Set_Module(u"T_KeyPressOffTimer"_s, 936);
    Timer_Off(T_KeyPressOff);
    for (PadButton* button : std::as_const(m_releaseOrder)) {
        KeyPressOff(button);
    }
    m_joystick->pressBurstEnded();
}

// Tag 1 means held, and resetting it to 0 lets this button's next press send again.
void TF_Main_Control::KeyPressOff(PadButton* button) {
    Set_Module(u"KeyPressOff"_s, 832);
    if (button->tag() == 1) {
        button->setHeldDown(false);
        button->setTag(0);
    }
}

// B_2A and B_2 differ only in log prefix and module name.
void TF_Main_Control::B_2A(QAction* Sender, int n_Type) {
    Set_Module(u"B_2A"_s, 0);
    countAndSend(u"ButtonA: "_s, Sender, n_Type);
}

void TF_Main_Control::B_2(QAction* Sender, int n_Type) {
    Set_Module(u"B_2"_s, 1143);
    countAndSend(u"Button: "_s, Sender, n_Type);
}

void TF_Main_Control::countAndSend(const QString& logPrefix, QAction* Sender, int n_Type) {
    Add_Log(logPrefix + Sender->text());
    Settings.countPress();
    // The answer to the command brings the next poll 2 s later.
    Main_Settings.n_Key_Press = 2;
    sendCommand(Sender, n_Type);
}

void TF_Main_Control::A_0Execute(QAction* Sender) {
    Set_Module(u"A_0Execute"_s, 0);
    // These actions carry a raw infrared code, which no row of the command
    // table holds: sent as it is, it reaches a Dune HD player.
    B_2(Sender, 88);
}

void TF_Main_Control::A_StatusExecute(QAction* Sender) { B_2(Sender, 5); }

void TF_Main_Control::A_Status_PlayExecute(QAction* Sender) { B_2(Sender, 6); }

void TF_Main_Control::A_PowerExecute(QAction* Sender) { B_2A(Sender, 0); }

// With scGPB_Switch's tag nonzero, a digit picks a player instead of sending. For example, A_3's
// tag 3 gives Change_Players(2), and A_0's tag 0 gives 9.
void TF_Main_Control::A_1Execute(QAction* Sender) {
    Set_Module(u"A_1Execute"_s, 1070);
    if (tagOf(m_pad->scGPB_Switch) != 0) {
        // Each digit picks the entry its number-pad button shows; 0 the tenth.
        const int digit = actionTag(Sender);
        Change_Players(digit == 0 ? 9 : digit - 1);
    } else {
        B_2A(Sender, 0);
    }
}

// The help context runs 0 to 4 for A_P1 to A_P5, so Ctrl+1 picks entry 0.
void TF_Main_Control::A_P1Execute(QAction* Sender) { Change_Players(actionHelpContext(Sender)); }

// Shared by A_Minus_10 and A_Plus_10, whose tags become the parameter "-10" or "10".
void TF_Main_Control::A_Minus_10Execute(QAction* Sender) {
    sendCommand(Sender, 10, QString::number(actionTag(Sender)));
}

// All ten volume rows share this handler and differ only in help keyword, which Send gets through
// the ActionSender.
void TF_Main_Control::A_Vol_10Execute(QAction* Sender) { sendCommand(Sender, 35); }

void TF_Main_Control::A_Black_ScreenExecute(QAction* Sender) { sendCommand(Sender, 15); }

// A second press while the text panel shows closes it and sends nothing.
void TF_Main_Control::A_Edit_TextExecute(QAction* Sender) {
    Set_Module(u"A_Edit_TextExecute"_s, 1103);
    Add_Log(u"Execute: "_s + Sender->text());
    if (!m_pad->scP_Edit_Text->isHidden()) {
        Set_Text_Mode(0);
        return;
    }
    // Waits for the player's text field; its answer opens the panel.
    sendCommand(action(u"A_Edit_Text"_s), 21, {}, 0);
}

// The typed line goes out as the parameter, sent under A_Edit_Text rather than the Ok action.
void TF_Main_Control::A_Enter_TextExecute(QAction*) {
    sendCommand(action(u"A_Edit_Text"_s), 20, m_pad->scGPE_Text->text());
}

void TF_Main_Control::A_Esc_TextExecute(QAction*) { Set_Text_Mode(0); }

// Each call sets the text pair opposite to the 34 keyboard actions. With false, keys such as P or
// 5 stop acting as commands, and A_Edit_Text's button greys out with the rest.
void TF_Main_Control::Enable_Action(bool on) {
    Set_Module(u"Enable_Action"_s, 0);
    action(u"A_Enter_Text"_s)->setEnabled(!on);
    action(u"A_Esc_Text"_s)->setEnabled(!on);
    for (QAction* keyboardAction : std::as_const(m_keyboardActions)) {
        keyboardAction->setEnabled(on);
    }
}

// Panel 1 shows the trimmed hint; for example, "Key.Cancel" shows as "Cancel".
void TF_Main_Control::ApplicationEventsHint(const QString& hint) {
    Set_Module(u"ApplicationEventsHint"_s, 0);
    scStatusBar->setPanelText(1, Hint_Text(hint));
}
