#include "pad_commands.h"

#include "action_sender.h"
#include "action_table.h"
#include "answer_parsing.h"
#include "control_pad.h"
#include "held_keys.h"
#include "helpers.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "pad_button.h"
#include "press_burst.h"
#include "seek_bar.h"
#include "settings.h"
#include "tag.h"
#include "timer_hold.h"
#include "window_timings.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Handler = void (PadCommands::*)(QAction*);

// Sees every key before the shortcuts do. While a drop-down list is open its
// keys are its own (Esc closes it): no shortcut may take one and send it to
// the player. The list still gets the event.
class PopupKeys final : public QObject {
public:
    explicit PopupKeys(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget() != nullptr) {
            event->accept();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

PadCommands::PadCommands(QWidget* host, ControlPad* pad, QObject* parent) : QObject(parent), m_pad(pad) {
    m_burst = new PressBurst(
        [this](QAction* sender, PressBurst::OnWire onWire) { B_2A(sender, cmKey, std::move(onWire)); }, this);
    m_timerHold = new TTimerHold(host, this);
    createActions(host);
    m_textEdit = m_pad->scGPE_Text;
    m_textEdit->installEventFilter(this);
    connect(m_pad->scGPPB_Track, &SeekBar::released, this, &PadCommands::scGPPB_TrackMouseUp);
    qApp->installEventFilter(new PopupKeys(this));
}

void PadCommands::createActions(QWidget* host) {
    const auto handlerOf = [](TActionHandler handler) -> Handler {
        switch (handler) {
            case TActionHandler::A_0AExecute:
                return &PadCommands::A_0AExecute;
            case TActionHandler::A_0Execute:
                return &PadCommands::A_0Execute;
            case TActionHandler::A_1Execute:
                return &PadCommands::A_1Execute;
            case TActionHandler::A_PowerExecute:
                return &PadCommands::A_PowerExecute;
            case TActionHandler::A_StatusExecute:
                return &PadCommands::A_StatusExecute;
            case TActionHandler::A_Status_PlayExecute:
                return &PadCommands::A_Status_PlayExecute;
            case TActionHandler::A_P1Execute:
                return &PadCommands::A_P1Execute;
            case TActionHandler::A_Minus_10Execute:
                return &PadCommands::A_Minus_10Execute;
            case TActionHandler::A_Vol_10Execute:
                return &PadCommands::A_Vol_10Execute;
            case TActionHandler::A_Black_ScreenExecute:
                return &PadCommands::A_Black_ScreenExecute;
            case TActionHandler::A_Edit_TextExecute:
                return &PadCommands::A_Edit_TextExecute;
            case TActionHandler::A_Enter_TextExecute:
                return &PadCommands::A_Enter_TextExecute;
            case TActionHandler::A_Esc_TextExecute:
                return &PadCommands::A_Esc_TextExecute;
            case TActionHandler::None:
                break;
        }
        return nullptr;
    };

    for (const TActionRow& row : Action_Rows()) {
        const QString name = QString::fromUtf16(row.name);
        auto* action = new QAction(QString::fromUtf16(row.caption), host);
        action->setObjectName(name);
        action->setStatusTip(QString::fromUtf16(row.hint));
        action->setProperty("Category", QString::fromUtf16(row.category));
        action->setProperty("HelpKeyword", QString::fromUtf16(row.helpKeyword));
        action->setProperty("Tag", row.tag);
        action->setProperty("HelpContext", row.helpContext);
        if (row.shortcut.toCombined() != 0) {
            action->setShortcut(QKeySequence(row.shortcut));
        }
        host->addAction(action);
        m_actions.insert(name, action);
        if (const Handler handler = handlerOf(row.handler)) {
            connect(action, &QAction::triggered, this, [this, action, handler]() { (this->*handler)(action); });
        }
        bindAction(action, QString::fromUtf16(row.boundControl));
    }
    for (const TActionKey& extra : Extra_Shortcuts()) {
        QAction* target = action(QString::fromUtf16(extra.action));
        target->setShortcuts(target->shortcuts() << QKeySequence(extra.key));
    }
    A_Status = action(u"A_Status"_s);
    A_Pos = action(u"A_Pos"_s);
    A_Edit_Text = action(u"A_Edit_Text"_s);
    A_Enter_Text = action(u"A_Enter_Text"_s);
    A_Esc_Text = action(u"A_Esc_Text"_s);
    for (int k = 0; k < 10; ++k) {
        m_digits[k] = action(u"A_"_s + QString::number(k));
    }
    A_Enter_Text->setEnabled(false);
    A_Esc_Text->setEnabled(false);

    for (const TPressButton& press : Press_Buttons()) {
        m_burst->addPressButton(action(QString::fromUtf16(press.action)),
                                m_pad->button(QString::fromUtf16(press.button)));
    }
    // A held key sends once, or at a bounded rate where it steps through something.
    m_heldKeys = new HeldKeys(m_burst, windowTimings().heldKeyRepeatMs, this);
    for (const TActionRow& row : Action_Rows()) {
        m_heldKeys->watch(action(QString::fromUtf16(row.name)), false);
    }
    for (const char16_t* name : Repeating_Actions()) {
        m_heldKeys->watch(action(QString::fromUtf16(name)), true);
    }
    QList<PadButton*> releaseOrder;
    for (const char16_t* name : Release_Order()) {
        releaseOrder << m_pad->button(QString::fromUtf16(name));
    }
    m_burst->setReleaseOrder(releaseOrder);
    for (const char16_t* name : Keyboard_Actions()) {
        m_keyboardActions << action(QString::fromUtf16(name));
    }
    for (const TActionRow& row : Action_Rows()) {
        QAction* command = action(QString::fromUtf16(row.name));
        if (!command->shortcuts().isEmpty() && !m_keyboardActions.contains(command)) {
            m_sharedShortcuts << command;
        }
    }
}

void PadCommands::shareShortcutsWith(QWidget* window) {
    // Their keys work while that window has the focus too (as a window's
    // shortcuts, so that an open drop-down list still keeps its keys); the
    // plain keys of the keyboard-bound actions stay with the main window.
    window->addActions(m_sharedShortcuts);
}

void PadCommands::bindAction(QAction* action, const QString& buttonName) {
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

void PadCommands::addShowShortcuts() {
    for (const TActionKey& added : Show_Shortcuts()) {
        QAction* target = action(QString::fromUtf16(added.action));
        target->setShortcuts(target->shortcuts() << QKeySequence(added.key));
    }
}

void PadCommands::sendCommand(QAction* sender, TSendCommand nCommand, const QString& sParam, TSendMode nThread,
                              std::function<void()> onWire) {
    const ActionSender adapter(sender);
    // While a request waits here, the window repaints but its timers keep
    // their turns until the answer has been handled.
    std::optional<TTimerHold::Scope> hold;
    if (nThread != smThreaded) {
        hold.emplace(*m_timerHold);
    }
    TSendTargets targets = m_targets;
    targets.onWire = std::move(onWire);
    Send(&adapter, nCommand, sParam, nThread, {}, targets);
}

void PadCommands::A_0AExecute(QAction* Sender) {
    Set_Module(u"A_0AExecute"_s, 1019);
    Q_EMIT padCommandStarted();
    if (PadButton* button = m_burst->pressButton(Sender)) {
        m_burst->KeyPressOn(Sender, button);
    } else {
        B_2A(Sender, cmKey);
    }
}

void PadCommands::B_2A(QAction* Sender, TSendCommand n_Type, std::function<void()> onWire) {
    Set_Module(u"B_2A"_s, 0);
    countAndSend(u"ButtonA: "_s, Sender, n_Type, std::move(onWire));
}

void PadCommands::B_2(QAction* Sender, TSendCommand n_Type) {
    Set_Module(u"B_2"_s, 1143);
    countAndSend(u"Button: "_s, Sender, n_Type);
}

void PadCommands::countAndSend(const QString& logPrefix, QAction* Sender, TSendCommand n_Type,
                                std::function<void()> onWire) {
    Add_Log(logPrefix + Sender->text());
    Settings.countPress();
    // The answer to the command brings the next poll 2 s later.
    Main_Settings.n_Key_Press = 2;
    sendCommand(Sender, n_Type, {}, smThreaded, std::move(onWire));
}

void PadCommands::A_0Execute(QAction* Sender) {
    Set_Module(u"A_0Execute"_s, 0);
    // These actions carry a raw infrared code, which no row of the command
    // table holds: sent as it is, it reaches a Dune HD player.
    B_2(Sender, cmIrCode);
}

void PadCommands::A_StatusExecute(QAction* Sender) { B_2(Sender, cmStatus); }

void PadCommands::A_Status_PlayExecute(QAction* Sender) { B_2(Sender, cmVideoStatus); }

void PadCommands::A_PowerExecute(QAction* Sender) { B_2A(Sender, cmKey); }

void PadCommands::A_1Execute(QAction* Sender) {
    Set_Module(u"A_1Execute"_s, 1070);
    if (tagOf(m_pad->scGPB_Switch) != 0) {
        // Each digit picks the entry its number-pad button shows; 0 the tenth.
        const int digit = actionTag(Sender);
        Q_EMIT playerChosen(digit == 0 ? 9 : digit - 1);
    } else {
        B_2A(Sender, cmKey);
    }
}

void PadCommands::A_P1Execute(QAction* Sender) { Q_EMIT playerChosen(actionHelpContext(Sender)); }

void PadCommands::A_Minus_10Execute(QAction* Sender) {
    sendCommand(Sender, cmSeekBy, QString::number(actionTag(Sender)));
}

void PadCommands::A_Vol_10Execute(QAction* Sender) { sendCommand(Sender, cmVolumeStep); }

void PadCommands::A_Black_ScreenExecute(QAction* Sender) { sendCommand(Sender, cmBlackScreen); }

void PadCommands::A_Edit_TextExecute(QAction* Sender) {
    Set_Module(u"A_Edit_TextExecute"_s, 1103);
    Add_Log(u"Execute: "_s + Sender->text());
    if (!m_pad->scP_Edit_Text->isHidden()) {
        Q_EMIT textModeRequested(tmClose);
        return;
    }
    // Waits for the player's text field; its answer opens the panel.
    sendCommand(A_Edit_Text, cmGetText, {}, smWait);
}

void PadCommands::A_Enter_TextExecute(QAction*) { sendCommand(A_Edit_Text, cmSetText, m_pad->scGPE_Text->text()); }

void PadCommands::A_Esc_TextExecute(QAction*) { Q_EMIT textModeRequested(tmClose); }

void PadCommands::windowActivationChanged(bool active) {
    // An open text panel keeps its keys when the window comes back: Ok and
    // Cancel stay usable and Esc never reaches the player as Return.
    Enable_Action(active && m_pad->scP_Edit_Text->isHidden());
}

void PadCommands::Enable_Action(bool on) {
    Set_Module(u"Enable_Action"_s, 0);
    A_Enter_Text->setEnabled(!on);
    A_Esc_Text->setEnabled(!on);
    // Every player answer but the text field's closes the text panel and so
    // switches the keys on; while the window is inactive they stay off (a
    // volume step sent to the server then does nothing) until it comes back.
    const bool keys = on && m_pad->isActiveWindow();
    for (QAction* keyboardAction : std::as_const(m_keyboardActions)) {
        keyboardAction->setEnabled(keys);
    }
    // A Zidoo has no text field: its Edit stays off whenever the keys come on.
    A_Edit_Text->setEnabled(on && m_textEntryAllowed);
}

void PadCommands::setTextEntryAllowed(bool allowed) {
    m_textEntryAllowed = allowed;
    A_Edit_Text->setEnabled(allowed);
}

bool PadCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_textEdit && event->type() == QEvent::KeyPress) {
        scGPE_TextKeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    // The control still gets the event.
    return QObject::eventFilter(watched, event);
}

void PadCommands::scGPE_TextKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        A_Enter_Text->trigger();
    } else if (key == Qt::Key_Escape) {
        A_Esc_Text->trigger();
    }
}

void PadCommands::scGPPB_TrackMouseUp(Qt::MouseButton button, int x) {
    Set_Module(u"scGPPB_TrackMouseUp"_s, 3474);
    if (button != Qt::LeftButton) {
        return;
    }
    SeekBar* track = m_pad->scGPPB_Track;
    const int percent = Round_Half_Even(double(x * 100) / double(std::max(1, track->width())));
    track->setPosition(percent);
    if (percent > 0 && Main_Settings.n_PosMaxVal > 0) {
        // The next position update leaves the bar where the user put it.
        track->setTag(1);
        sendCommand(A_Pos, cmSeekPercent, QString::number(percent));
    }
}
