#pragma once

#include "joystick.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QTimer;

// Joystick control of the pad. Each report of the joystick becomes a short
// name ("B1", "SX_U", "C_L" ...); the user's bindings (section Joystick of the
// settings) turn the name into a command code, and 150 ms later the command's
// action runs through the pad's road, so that a joystick command behaves like
// the pad button of the same action. The window owns one, turns it on and off
// with its Joystick switch, and tells it when a press burst has ended.
class JoystickInput : public QObject {
    Q_OBJECT
public:
    // The groups that remember the last name they produced.
    enum class Group { SX, SY, SZ, SU, Hat };

    static constexpr int kPollingInterval = 100;
    static constexpr int kPendingDelay = 150;

    explicit JoystickInput(std::unique_ptr<platform::Joystick> joystick, QObject* parent = nullptr);
    ~JoystickInput() override;

    platform::Joystick& NLDJoystick() const { return *m_joystick; }
    QTimer* keyPressOnTimer() const { return T_KeyPressOn; }

    // The Joystick switch changed (`Sender` is the switch, named in the log).
    void scGPS_JoystickChangeState(const QObject* Sender, bool on);
    // Releases the joystick (window created or closing, failed activation).
    void switchOff();
    void clearRemembered();
    QString remembered(Group group) const { return m_remembered[size_t(group)]; }
    // A command still waiting is dropped: the pad's road has run.
    void cancelPending();
    // The end of a press burst: the remembered names are cleared, so that a
    // held stick or hat produces its name again, and nothing stays pending.
    void pressBurstEnded();
    int pendingCode() const;

    // The component's three reports.
    void NLDJoystickButtonDown(quint32 buttons);
    void NLDJoystickMove(const platform::JoystickPositions& positions, quint32 buttons);
    void NLDJoystickPOVChanged(float degree);

    void iJB(quint32 mask);
    void iJS(const platform::JoystickPositions& positions);
    void iJP(float degree);
    int iBtn2Tag(const QString& name);
    void T_KeyPressOnTimer();

Q_SIGNALS:
    // The pending command is due: run the named action as a pad command.
    void executeAction(const QString& actionName);
    // Switching on failed; the switch goes back off 100 ms later.
    void activationFailed();

private:
    void arm(const QString& name);

    std::unique_ptr<platform::Joystick> m_joystick;
    QTimer* T_KeyPressOn = nullptr;
    std::array<QString, 5> m_remembered;
};
