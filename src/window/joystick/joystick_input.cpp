/*
 * Turns the joystick's button, stick and hat reports into short names and runs the bound command
 * once a single-shot timer fires. buttonName, the axis rules and hatName make the names; sticks
 * and hat pass a name on only when it differs from the one their group remembers. arm looks the
 * name up in the bindings and keeps the code as T_KeyPressOn's tag, restarting the timer for a
 * bound name. When the timer fires, the code's action goes out through executeAction.
 */
#include "joystick_input.h"

#include "window_timings.h"

#include "helpers.h"
#include "joystick_bindings.h"
#include "log_router.h"
#include "module_trace.h"
#include "settings.h"
#include "tag.h"

#include <QTimer>

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A full deflection scales to about 10000; within +-4000 a stick is in its
// dead zone.
constexpr int kDeadZone = 4000;
// The centre of X, Y, R and U as the device reads it.
constexpr int kCentreShift = 39;

// One stick axis: the position it reads, its log label, whether the centre shift applies, the
// names past the dead zone below and above, and the group whose remembered name it uses.
struct AxisRule {
    double platform::JoystickPositions::*axis;
    const char16_t* label;
    bool shifted;
    const char16_t* below;
    const char16_t* above;
    JoystickInput::Group group;
};

// The axes in the order they are looked at.
constexpr std::array<AxisRule, 6> kAxisRules{{
    {&platform::JoystickPositions::x, u"X", true, u"SX_R", u"SX_L", JoystickInput::Group::SX},
    {&platform::JoystickPositions::y, u"Y", true, u"SX_U", u"SX_D", JoystickInput::Group::SX},
    {&platform::JoystickPositions::r, u"R", true, u"SY_U", u"SY_D", JoystickInput::Group::SY},
    {&platform::JoystickPositions::u, u"U", true, u"SY_R", u"SY_L", JoystickInput::Group::SY},
    {&platform::JoystickPositions::z, u"Z", false, u"SZ_R", u"SZ_L", JoystickInput::Group::SZ},
    {&platform::JoystickPositions::v, u"V", false, u"SU_R", u"SU_L", JoystickInput::Group::SU},
}};

// Scales by 10000 and rounds half to even: 0.5 gives 5000, or 4961 when shifted. Only an exact 0
// skips the shift, so a shifted value of 1 reads -38.
int scaled(double position, bool shifted) {
    const int value = Round_Half_Even(position * 10000000.0 / 1000.0);
    if (!shifted) {
        return value;
    }
    // Exactly centred stays 0.
    return value == 0 ? 0 : value - kCentreShift;
}

// The lowest of the first four bits wins even with other bits set (0b0110 gives B2); bits five and
// up name a button only when alone, and anything else gives an empty name.
QString buttonName(quint32 mask) {
    for (int bit = 0; bit < 4; ++bit) {
        if ((mask & (quint32(1) << bit)) != 0) {
            return u"B"_s + QString::number(bit + 1);
        }
    }
    for (int bit = 4; bit < 32; ++bit) {
        if (mask == quint32(1) << bit) {
            return u"B"_s + QString::number(bit + 1);
        }
    }
    return {};
}

// Non-finite or huge angles are rejected before the int conversion; the cut towards zero makes
// 90.7 give C_R and -0.5 give C_U, while 45 gives an empty name.
QString hatName(float degree) {
    if (!std::isfinite(degree) || std::fabs(degree) > 1e6F) {
        return {};
    }
    switch (int(degree)) {  // cut towards zero
        case 0:
            return u"C_U"_s;
        case 90:
            return u"C_R"_s;
        case 180:
            return u"C_D"_s;
        case 270:
            return u"C_L"_s;
        default:
            return {};
    }
}

}  // namespace

JoystickInput::JoystickInput(std::unique_ptr<platform::Joystick> joystick, QObject* parent)
    : QObject(parent), m_joystick(std::move(joystick)) {
    T_KeyPressOn = new QTimer(this);
    T_KeyPressOn->setObjectName(u"T_KeyPressOn"_s);
    T_KeyPressOn->setInterval(windowTimings().keyPressOnMs);
    T_KeyPressOn->setSingleShot(true);
    setTag(T_KeyPressOn, 0);
    connect(T_KeyPressOn, &QTimer::timeout, this, &JoystickInput::T_KeyPressOnTimer);
    connect(m_joystick.get(), &platform::Joystick::buttonDown, this, &JoystickInput::NLDJoystickButtonDown);
    connect(m_joystick.get(), &platform::Joystick::moved, this, &JoystickInput::NLDJoystickMove);
    connect(m_joystick.get(), &platform::Joystick::povChanged, this, &JoystickInput::NLDJoystickPOVChanged);
}

JoystickInput::~JoystickInput() = default;

void JoystickInput::scGPS_JoystickChangeState(const QObject* Sender, bool on) {
    Set_Module(u"scGPS_JoystickChangeState"_s, 0);
    const QString suffix = u" ["_s + QString::number(m_joystick->id()) + u']';
    // Switching off stores Off before releasing the device and sends no failure signal.
    if (!on) {
        Settings.s_Joystick = u"Off"_s;
        m_joystick->setAdvanced(false);
        m_joystick->setActive(false);
        Add_Log(Sender->objectName() + u":off"_s + suffix);
        return;
    }
    try {
        m_joystick->setAdvanced(true);
        m_joystick->setPollingInterval(kPollingInterval);
        m_joystick->setActive(true);
        // Activation can fail without throwing, so it is checked and undone in order: polling,
        // advanced mode, then active.
        if (m_joystick->active()) {
            Add_Log(Sender->objectName() + u":on"_s + suffix);
            Settings.s_Joystick = u"On"_s;
        } else {
            m_joystick->setPollingInterval(0);
            m_joystick->setAdvanced(false);
            m_joystick->setActive(false);
            Add_Log(u"Error: activation"_s + suffix);
            Q_EMIT activationFailed();
        }
    } catch (const std::exception& e) {
        Add_Log(u"Error: [3487] ["_s + QString::fromLocal8Bit(e.what()) + u']');
        Q_EMIT activationFailed();
    }
}

void JoystickInput::switchOff() {
    m_joystick->setActive(false);
    m_joystick->setAdvanced(false);
}

void JoystickInput::clearRemembered() { m_remembered.fill(QString()); }

void JoystickInput::cancelPending() { setTag(T_KeyPressOn, 0); }

void JoystickInput::pressBurstEnded() {
    cancelPending();
    clearRemembered();
}

int JoystickInput::pendingCode() const { return tagOf(T_KeyPressOn); }

void JoystickInput::NLDJoystickButtonDown(quint32 buttons) { iJB(buttons); }

void JoystickInput::NLDJoystickMove(const platform::JoystickPositions& positions, quint32) { iJS(positions); }

void JoystickInput::NLDJoystickPOVChanged(float degree) { iJP(degree); }

// Buttons remember nothing: each report with a nameable mask arms its name again.
void JoystickInput::iJB(quint32 mask) {
    Set_Module(u"iJB"_s, 0);
    const QString name = buttonName(mask);
    if (name.isEmpty()) {
        return;
    }
    Set_Module(u"iJB"_s, 0);
    Add_Log(u"BTN ["_s + name + u']');
    arm(name);
}

void JoystickInput::iJS(const platform::JoystickPositions& positions) {
    Set_Module(u"iJS"_s, 0);
    std::array<int, kAxisRules.size()> values{};
    for (size_t i = 0; i < kAxisRules.size(); ++i) {
        values[i] = scaled(positions.*kAxisRules[i].axis, kAxisRules[i].shifted);
    }
    QString result;
    std::array<QString, 4> working;  // one per stick group for this report
    for (size_t i = 0; i < kAxisRules.size(); ++i) {
        const AxisRule& rule = kAxisRules[i];
        // Exactly centred axes are skipped, and after one axis yields a new name the rest are not
        // looked at, so a report arms at most one name.
        if (values[i] == 0 || (i > 0 && !result.isEmpty())) {
            continue;
        }
        // Both axes of a group share one working name, so an axis inside the dead zone keeps the
        // name its partner set in this report.
        QString& name = working[size_t(rule.group)];
        if (values[i] < -kDeadZone) {
            name = QString::fromUtf16(rule.below);
        } else if (values[i] > kDeadZone) {
            name = QString::fromUtf16(rule.above);
        }
        QString& last = m_remembered[size_t(rule.group)];
        // An empty name (stick back in the dead zone) clears the remembered one but leaves result
        // empty, so nothing is armed and the same direction can arm again later.
        if (name != last) {
            last = name;
            result = name;
        }
    }
    if (result.isEmpty()) {
        return;
    }
    Set_Module(u"iJS"_s, 0);
    QString line = u"iJS L["_s + result + u"] "_s;
    for (size_t i = 0; i < kAxisRules.size(); ++i) {
        // Logged in the order X, Y, R, U, Z, V, as the axes are looked at.
        line += QString::fromUtf16(kAxisRules[i].label) + u":["_s + QString::number(values[i]) + u']';
        if (i + 1 < kAxisRules.size()) {
            line += u' ';
        }
    }
    Add_Log(line);
    arm(result);
}

// Like the sticks, an empty name still replaces the remembered one, so the hat re-arms a direction
// after leaving it.
void JoystickInput::iJP(float degree) {
    const QString name = hatName(degree);
    QString& last = m_remembered[size_t(Group::Hat)];
    if (name == last) {
        return;
    }
    last = name;
    if (name.isEmpty()) {
        return;
    }
    Set_Module(u"NLDJoystickPOVChanged"_s, 0);
    Add_Log(u"CROSS ["_s + name + u']');
    arm(name);
}

int JoystickInput::iBtn2Tag(const QString& name) {
    const int code = joystickCode(Settings, name);
    if (code > 0) {
        Set_Module(u"iBtn2Tag"_s, 0);
        Add_Log(u"BTN_J: ["_s + name + u"] ["_s + QString::number(code) + u']');
    }
    return code;
}

// Each bound name overwrites the pending code, so of several names before the timer fires only the
// last one's action runs.
void JoystickInput::arm(const QString& name) {
    const int code = iBtn2Tag(name);
    // An unbound name cancels a command still waiting.
    setTag(T_KeyPressOn, code);
    if (code > 0) {
        Timer_Restart(T_KeyPressOn);
    }
}

// The code is read before Timer_Off; a code with no action, such as 0 after cancelPending, emits
// nothing.
void JoystickInput::T_KeyPressOnTimer() {
    Set_Module(u"T_KeyPress"_s, 984);
    const int code = tagOf(T_KeyPressOn);
    Add_Log(u"OnTimer ["_s + QString::number(code) + u']');
    Timer_Off(T_KeyPressOn);
    const QString action = joystickAction(code);
    if (!action.isEmpty()) {
        Q_EMIT executeAction(action);
    }
}
