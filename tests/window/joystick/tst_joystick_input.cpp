// Joystick reports become names, names become commands through the user's
// bindings, and a command runs 150 ms later. Driven through the real SDL
// service with virtual pads, read by hand at moments of a clock moved by
// hand; the stick rules with exact positions straight into iJS.

#include "../window_fixture.h"
#include "joystick_input.h"
#include "log_router.h"
#include "sdl_joystick.h"
#include "settings.h"
#include "tag.h"
#include "virtual_pad.h"
#include "win_restorer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;
using platform::JoystickPositions;

namespace {

// A joystick whose activation throws.
class ThrowingJoystick final : public platform::Joystick {
public:
    void setAdvanced(bool) override {}
    bool advanced() const override { return false; }
    void setPollingInterval(int) override {}
    int pollingInterval() const override { return 0; }
    void setActive(bool on) override {
        if (on) {
            throw std::runtime_error("device busy");
        }
    }
    bool active() const override { return false; }
    int id() const override { return 0; }
};

}  // namespace

class TestJoystickInput : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::SdlJoysticks> m_sdl;
    std::optional<fixture::ScopedWindowTimings> m_timings;
    std::unique_ptr<JoystickInput> m_input;
    platform::SdlJoystick* m_joystick = nullptr;
    std::unique_ptr<QSignalSpy> m_executed;
    QStringList m_log;
    qint64 m_now = 10000;
    QObject m_switch;

    void start(bool on = true) {
        auto joystick = std::make_unique<platform::SdlJoystick>();
        m_joystick = joystick.get();
        m_joystick->setClock([this]() { return m_now; });
        m_input = std::make_unique<JoystickInput>(std::move(joystick));
        m_executed = std::make_unique<QSignalSpy>(m_input.get(), &JoystickInput::executeAction);
        if (on) {
            m_input->scGPS_JoystickChangeState(&m_switch, true);
        }
    }
    void poll(int later = 0) {
        m_now += later;
        m_joystick->poll();
    }
    QTimer* pending() const { return m_input->keyPressOnTimer(); }
    // Lets the pending command run, if one is armed, and returns the actions run.
    QStringList runPending() {
        // Waits for the timer to have had its turn.
        if (!QTest::qWaitFor([this]() { return !pending()->isActive(); }, 5000)) {
            return {u"(the pending command never ran)"_s};
        }
        QStringList actions;
        for (const QList<QVariant>& call : std::as_const(*m_executed)) {
            actions << call.first().toString();
        }
        m_executed->clear();
        return actions;
    }
    QStringList takeLog() { return std::exchange(m_log, {}); }

private Q_SLOTS:
    void init() {
        // A command waits 20 ms instead of 150: the clock of the reports is
        // moved by hand, so only the wait for the timer's turn gets shorter.
        TWindowTimings timings = windowTimings();
        timings.keyPressOnMs = 20;
        m_timings.emplace(timings);
        m_sdl = std::make_unique<fixture::SdlJoysticks>();
        QVERIFY(m_sdl->up());
        if (fixture::SdlJoysticks::devices() > 0) {
            QSKIP("a joystick is plugged into this machine");
        }
        // The settings as a first run has them.
        QTemporaryDir dir;
        Settings = TWinRestorer(dir.filePath(u"qarn.ini"_s), TWhatSave::size).Restore(nullptr, TWhatSave::size);
        m_switch.setObjectName(u"scGPS_Joystick"_s);
        Set_Log_Sink([this](const QString& line) { m_log << line; });
    }
    void cleanup() {
        m_input.reset();
        m_executed.reset();
        Set_Log_Sink({});
        m_log.clear();
        m_sdl.reset();
        m_timings.reset();
    }

    // Switched on with a pad: logged with the joystick's number, the setting
    // follows; switched off likewise.
    void switchOnAndOff() {
        fixture::VirtualPad pad;
        start();
        QVERIFY(m_joystick->active());
        QVERIFY(m_joystick->advanced());
        QCOMPARE(m_joystick->pollingInterval(), 100);
        QCOMPARE(Settings.s_Joystick, u"On"_s);
        m_input->scGPS_JoystickChangeState(&m_switch, false);
        QVERIFY(!m_joystick->active());
        QCOMPARE(Settings.s_Joystick, u"Off"_s);
        QCOMPARE(takeLog(), (QStringList{u"scGPS_Joystick:on [0]"_s, u"scGPS_Joystick:off [0]"_s}));
    }

    void noJoystick() {
        start(false);
        QSignalSpy failed(m_input.get(), &JoystickInput::activationFailed);
        m_input->scGPS_JoystickChangeState(&m_switch, true);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!m_joystick->active());
        QVERIFY(!m_joystick->advanced());
        QCOMPARE(m_joystick->pollingInterval(), 0);
        QCOMPARE(takeLog(), QStringList{u"Error: activation [0]"_s});
    }

    // An exception while switching on is logged and goes no further; the
    // switch is turned back as after a failed activation.
    void activationThrows() {
        JoystickInput input(std::make_unique<ThrowingJoystick>());
        QSignalSpy failed(&input, &JoystickInput::activationFailed);
        input.scGPS_JoystickChangeState(&m_switch, true);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(takeLog(), QStringList{u"Error: [3487] [device busy]"_s});
    }

    void buttonMasks_data() {
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QString>("name");
        QTest::newRow("1 and 2: the lowest of the first four") << QList<int>{0, 1} << u"B1"_s;
        QTest::newRow("3 and 4") << QList<int>{2, 3} << u"B3"_s;
        QTest::newRow("1 and 5") << QList<int>{0, 4} << u"B1"_s;
        QTest::newRow("5 and 6: none") << QList<int>{4, 5} << QString();
        QTest::newRow("5 alone") << QList<int>{4} << u"B5"_s;
        QTest::newRow("32 alone") << QList<int>{31} << u"B32"_s;
    }
    void buttonMasks() {
        QFETCH(QList<int>, buttons);
        QFETCH(QString, name);
        fixture::VirtualPad stick(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 32, 0);
        start();
        poll();
        takeLog();
        for (int button : buttons) {
            stick.button(button, true);
        }
        poll();
        QCOMPARE(takeLog().filter(u"BTN ["_s), name.isEmpty() ? QStringList() : QStringList{u"BTN ["_s + name + u']'});
    }

    // The recognised pad with the default bindings, end to end through the
    // names: each control runs its action 150 ms later, with its log lines.
    void defaultBindings_data() {
        QTest::addColumn<int>("button");  // -1: an axis
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("action");
        const auto button = [](const char* row, int b, const QString& name, int code, const QString& action) {
            const QString first = name.startsWith(u"C_"_s) ? u"CROSS ["_s : u"BTN ["_s;
            QTest::newRow(row) << b << -1 << 0
                               << QStringList{first + name + u']',
                                              u"BTN_J: ["_s + name + u"] ["_s + QString::number(code) + u']',
                                              u"OnTimer ["_s + QString::number(code) + u']'}
                               << action;
        };
        button("Cross: Enter", SDL_CONTROLLER_BUTTON_A, u"B1"_s, 1, u"A_Enter"_s);
        button("Circle: Return", SDL_CONTROLLER_BUTTON_B, u"B2"_s, 2, u"A_Return"_s);
        button("Square: Info", SDL_CONTROLLER_BUTTON_X, u"B3"_s, 3, u"A_Info"_s);
        button("Triangle: Pop Menu", SDL_CONTROLLER_BUTTON_Y, u"B4"_s, 4, u"A_Pop_Menu"_s);
        button("L1: A", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, u"B5"_s, 5, u"A_A"_s);
        button("R1: B", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, u"B6"_s, 6, u"A_B"_s);
        button("Select", SDL_CONTROLLER_BUTTON_BACK, u"B7"_s, 7, u"A_Select"_s);
        button("Start: Play", SDL_CONTROLLER_BUTTON_START, u"B8"_s, 8, u"A_Play"_s);
        button("hat up", SDL_CONTROLLER_BUTTON_DPAD_UP, u"C_U"_s, 50, u"A_Up"_s);
        button("hat right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, u"C_R"_s, 51, u"A_Right"_s);
        button("hat down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, u"C_D"_s, 52, u"A_Down"_s);
        button("hat left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, u"C_L"_s, 53, u"A_Left"_s);
        QTest::newRow("left stick up: P+") << -1 << int(SDL_CONTROLLER_AXIS_LEFTY) << -32768
                                           << QStringList{u"iJS L[SX_U] X:[0] Y:[-10039] R:[0] U:[0] Z:[0] V:[0]"_s,
                                                          u"BTN_J: [SX_U] [20]"_s, u"OnTimer [20]"_s}
                                           << u"A_PageUp"_s;
        QTest::newRow("right stick up: V+") << -1 << int(SDL_CONTROLLER_AXIS_RIGHTY) << -32768
                                            << QStringList{u"iJS L[SY_U] X:[0] Y:[0] R:[-10039] U:[0] Z:[0] V:[0]"_s,
                                                           u"BTN_J: [SY_U] [10]"_s, u"OnTimer [10]"_s}
                                            << u"A_V_Up"_s;
        QTest::newRow("L2: C") << -1 << int(SDL_CONTROLLER_AXIS_TRIGGERLEFT) << 32767
                               << QStringList{u"iJS L[SZ_L] X:[0] Y:[0] R:[0] U:[0] Z:[10000] V:[0]"_s,
                                              u"BTN_J: [SZ_L] [60]"_s, u"OnTimer [60]"_s}
                               << u"A_C"_s;
        QTest::newRow("R2: D") << -1 << int(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) << 32767
                               << QStringList{u"iJS L[SZ_R] X:[0] Y:[0] R:[0] U:[0] Z:[-10000] V:[0]"_s,
                                              u"BTN_J: [SZ_R] [61]"_s, u"OnTimer [61]"_s}
                               << u"A_D"_s;
    }
    void defaultBindings() {
        QFETCH(int, button);
        QFETCH(int, axis);
        QFETCH(int, value);
        QFETCH(QStringList, log);
        QFETCH(QString, action);
        fixture::VirtualPad pad;
        pad.release();
        start();
        poll();
        takeLog();
        if (button >= 0) {
            pad.button(button, true);
        } else {
            pad.axis(axis, value);
        }
        poll();
        QCOMPARE(m_input->pendingCode(), log.at(1).section(u'[', 2).chopped(1).toInt());
        QCOMPARE(runPending(), QStringList{action});
        QCOMPARE(takeLog(), log);
    }

    // Scaling, the -39 shift of X, Y, R and U, and the dead zone.
    void stickValues_data() {
        QTest::addColumn<JoystickPositions>("positions");
        QTest::addColumn<QString>("remembered");  // of SX afterwards, starting from "SX_U"
        QTest::addColumn<QString>("log");
        QTest::newRow("exactly centred: skipped") << JoystickPositions{} << u"SX_U"_s << QString();
        QTest::newRow("X 0.0039 counts as centred")
            << JoystickPositions{0.0039, 0, 0, 0, 0, 0} << u"SX_U"_s << QString();
        QTest::newRow("Y at 30 %: dead zone clears the name")
            << JoystickPositions{0, -0.3, 0, 0, 0, 0} << QString() << QString();
        QTest::newRow("Y pushed down") << JoystickPositions{0, 0.5, 0, 0, 0, 0} << u"SX_D"_s
                                       << u"iJS L[SX_D] X:[0] Y:[4961] R:[0] U:[0] Z:[0] V:[0]"_s;
        QTest::newRow("Y just inside the dead zone")
            << JoystickPositions{0, 0.4039, 0, 0, 0, 0} << QString() << QString();
        QTest::newRow("Y just beyond the dead zone") << JoystickPositions{0, 0.4040, 0, 0, 0, 0} << u"SX_D"_s
                                                     << u"iJS L[SX_D] X:[0] Y:[4001] R:[0] U:[0] Z:[0] V:[0]"_s;
        QTest::newRow("X just inside the dead zone on the left")
            << JoystickPositions{-0.3961, 0, 0, 0, 0, 0} << QString() << QString();
        QTest::newRow("X just beyond the dead zone on the left")
            << JoystickPositions{-0.3962, 0, 0, 0, 0, 0} << u"SX_R"_s
            << u"iJS L[SX_R] X:[-4001] Y:[0] R:[0] U:[0] Z:[0] V:[0]"_s;
        QTest::newRow("X left") << JoystickPositions{-0.8, 0, 0, 0, 0, 0} << u"SX_R"_s
                                << u"iJS L[SX_R] X:[-8039] Y:[0] R:[0] U:[0] Z:[0] V:[0]"_s;
        QTest::newRow("Z unshifted") << JoystickPositions{0, 0, 0.4001, 0, 0, 0} << u"SX_U"_s
                                     << u"iJS L[SZ_L] X:[0] Y:[0] R:[0] U:[0] Z:[4001] V:[0]"_s;
    }
    void stickValues() {
        QFETCH(JoystickPositions, positions);
        QFETCH(QString, remembered);
        QFETCH(QString, log);
        fixture::VirtualPad pad;
        start();
        m_input->iJS({0, -1.0, 0, 0, 0, 0});
        QCOMPARE(m_input->remembered(JoystickInput::Group::SX), u"SX_U"_s);
        runPending();
        takeLog();
        m_input->iJS(positions);
        QCOMPARE(m_input->remembered(JoystickInput::Group::SX), remembered);
        QCOMPARE(takeLog().value(0), log);
    }

    // Pushed diagonally, a held stick yields its two names by turns.
    void diagonalByTurns() {
        fixture::VirtualPad pad;
        start();
        poll();
        takeLog();
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        QStringList names;
        for (int report = 0; report < 4; ++report) {
            poll(500);  // the held stick's repeat
            names << takeLog().filter(u"iJS L["_s).value(0).section(u']', 0, 0).sliced(6);
        }
        QCOMPARE(names, (QStringList{u"SX_L"_s, u"SX_U"_s, u"SX_L"_s, u"SX_U"_s}));
        QCOMPARE(runPending(), QStringList{u"A_PageUp"_s});  // SX_L is unbound; the last one wins
    }

    // A held stick repeats nothing until the press burst has ended.
    void heldStickWaitsForTheBurst() {
        fixture::VirtualPad pad;
        start();
        poll();
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        poll();
        QCOMPARE(runPending(), QStringList{u"A_PageUp"_s});
        poll(500);
        QVERIFY(!pending()->isActive());
        m_input->pressBurstEnded();
        poll(500);
        QCOMPARE(runPending(), QStringList{u"A_PageUp"_s});
    }

    // With "B1" in two bindings, the earlier one wins.
    void earlierBindingWins() {
        Settings.s_BTN_A = u"B1"_s;
        fixture::VirtualPad pad;
        start();
        poll();
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        poll();
        QCOMPARE(runPending(), QStringList{u"A_Enter"_s});
        Settings.s_BTN_ENTER.clear();
        QCOMPARE(m_input->iBtn2Tag(u"B1"_s), 5);
        QCOMPARE(m_input->iBtn2Tag(u"b1"_s), 0);  // names are compared exactly
    }

    // An unbound name within 150 ms cancels the bound one; the timer still
    // fires, with the code 0, and runs nothing.
    void unboundNameCancels() {
        fixture::VirtualPad pad;
        start();
        poll();
        takeLog();
        pad.button(SDL_CONTROLLER_BUTTON_START, true);
        poll();
        QVERIFY(pending()->isActive());
        pad.button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);  // B9, bound to nothing
        pad.button(SDL_CONTROLLER_BUTTON_START, false);
        poll(20);
        QVERIFY(pending()->isActive());
        QCOMPARE(m_input->pendingCode(), 0);
        QCOMPARE(runPending(), QStringList());
        QCOMPARE(takeLog(), (QStringList{u"BTN [B8]"_s, u"BTN_J: [B8] [8]"_s, u"BTN [B9]"_s, u"OnTimer [0]"_s}));
    }

    // A held button is not filtered: every report re-arms the command.
    void heldButtonRearms() {
        fixture::VirtualPad pad;
        start();
        poll();
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        poll();
        QCOMPARE(runPending(), QStringList{u"A_Enter"_s});
        poll(500);
        QCOMPARE(runPending(), QStringList{u"A_Enter"_s});
    }

    // The hat: a centred hat clears its name, so a new push produces it at once.
    void hatReleaseClears() {
        fixture::VirtualPad pad;
        start();
        poll();
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        poll();
        QCOMPARE(runPending(), QStringList{u"A_Up"_s});
        poll(500);
        QVERIFY(!pending()->isActive());  // still remembered
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
        poll(10);
        QCOMPARE(m_input->remembered(JoystickInput::Group::Hat), QString());
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        poll(10);
        QCOMPARE(runPending(), QStringList{u"A_Up"_s});
        // Angles other than the four give no name.
        m_input->iJP(45);
        m_input->iJP(std::numeric_limits<float>::quiet_NaN());
        m_input->iJP(1e30F);
        QCOMPARE(m_input->remembered(JoystickInput::Group::Hat), QString());
        m_input->iJP(270.9F);
        QCOMPARE(m_input->remembered(JoystickInput::Group::Hat), u"C_L"_s);
    }
};

QTEST_GUILESS_MAIN(TestJoystickInput)
#include "tst_joystick_input.moc"
