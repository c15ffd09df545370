// The joystick service on SDL: what a recognised pad and a plain joystick
// report, the repeat of held controls, the unplugged and replugged device,
// and an activation without a device. Virtual SDL devices stand in for pads;
// the service is read by hand at chosen moments of a clock moved by hand.

#include "sdl_joystick.h"
#include "virtual_pad.h"

#include <QSignalSpy>
#include <QTest>

using platform::JoystickPositions;
using platform::SdlJoystick;

Q_DECLARE_METATYPE(platform::JoystickPositions)

class TestSdlJoystick : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::SdlJoysticks> m_sdl;
    std::unique_ptr<SdlJoystick> m_joystick;
    qint64 m_now = 10000;

    // Turns the service on as the Joystick switch does.
    bool activate() {
        m_joystick = std::make_unique<SdlJoystick>();
        m_joystick->setClock([this]() { return m_now; });
        m_joystick->setAdvanced(true);
        m_joystick->setPollingInterval(100);
        m_joystick->setActive(true);
        return m_joystick->active();
    }
    // The reports of one reading, `later` ms after the last one.
    struct Reports {
        QList<quint32> buttons;
        QList<JoystickPositions> moves;
        QList<float> povs;
    };
    Reports poll(int later = 0) {
        m_now += later;
        Reports reports;
        const auto buttons = connect(m_joystick.get(), &platform::Joystick::buttonDown, this,
                                     [&reports](quint32 mask) { reports.buttons << mask; });
        const auto moves = connect(m_joystick.get(), &platform::Joystick::moved, this,
                                   [&reports](const JoystickPositions& p, quint32) { reports.moves << p; });
        const auto povs = connect(m_joystick.get(), &platform::Joystick::povChanged, this,
                                  [&reports](float degree) { reports.povs << degree; });
        m_joystick->poll();
        disconnect(buttons);
        disconnect(moves);
        disconnect(povs);
        return reports;
    }

private Q_SLOTS:
    void init() {
        m_sdl = std::make_unique<fixture::SdlJoysticks>();
        QVERIFY(m_sdl->up());
        if (fixture::SdlJoysticks::devices() > 0) {
            QSKIP("a joystick is plugged into this machine");
        }
    }
    void cleanup() {
        m_joystick.reset();
        m_sdl.reset();
    }

    void recognisedPadButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<quint32>("mask");
        QTest::newRow("Cross/A") << int(SDL_CONTROLLER_BUTTON_A) << 1U;
        QTest::newRow("Circle/B") << int(SDL_CONTROLLER_BUTTON_B) << 2U;
        QTest::newRow("Square/X") << int(SDL_CONTROLLER_BUTTON_X) << 4U;
        QTest::newRow("Triangle/Y") << int(SDL_CONTROLLER_BUTTON_Y) << 8U;
        QTest::newRow("L1") << int(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) << 16U;
        QTest::newRow("R1") << int(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) << 32U;
        QTest::newRow("Select/Back") << int(SDL_CONTROLLER_BUTTON_BACK) << 64U;
        QTest::newRow("Start") << int(SDL_CONTROLLER_BUTTON_START) << 128U;
        QTest::newRow("left stick press") << int(SDL_CONTROLLER_BUTTON_LEFTSTICK) << 256U;
        QTest::newRow("right stick press") << int(SDL_CONTROLLER_BUTTON_RIGHTSTICK) << 512U;
        QTest::newRow("Guide") << int(SDL_CONTROLLER_BUTTON_GUIDE) << 1024U;
    }
    // Each button of a recognised pad has its fixed bit; a newly pressed one
    // reports at once, together with what is still held.
    void recognisedPadButtons() {
        QFETCH(int, button);
        QFETCH(quint32, mask);
        fixture::VirtualPad pad;
        QVERIFY(pad.plugged());
        QVERIFY(activate());
        QCOMPARE(m_joystick->id(), 0);
        QVERIFY(poll().buttons.isEmpty());

        pad.button(button, true);
        QCOMPARE(poll().buttons, QList<quint32>{mask});
        const int other = button == SDL_CONTROLLER_BUTTON_A ? SDL_CONTROLLER_BUTTON_B : SDL_CONTROLLER_BUTTON_A;
        pad.button(other, true);
        QCOMPARE(poll(10).buttons, QList<quint32>{mask | (other == SDL_CONTROLLER_BUTTON_A ? 1U : 2U)});
        // A release is no press.
        pad.button(other, false);
        QVERIFY(poll(10).buttons.isEmpty());
    }

    // Sticks on X/Y (left) and U/R (right), both triggers on Z, the d-pad
    // as the hat.
    void recognisedPadAxesAndHat() {
        fixture::VirtualPad pad;
        QVERIFY(activate());
        poll();
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, -32767);
        pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 16384);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        Reports reports = poll();
        QCOMPARE(reports.moves.size(), 1);
        const JoystickPositions p = reports.moves.first();
        QCOMPARE(p.x, 1.0);
        QCOMPARE(p.y, -1.0);
        QCOMPARE(p.u, -1.0);
        QCOMPARE(p.r, 16384 / 32767.0);
        QCOMPARE(p.z, 1.0);
        QCOMPARE(p.v, 0.0);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, fixture::VirtualPad::kTriggerReleased);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        QCOMPARE(poll(10).moves.value(0).z, -1.0);

        const QList<std::pair<QList<int>, float>> hats{
            {{SDL_CONTROLLER_BUTTON_DPAD_UP}, 0.0F},
            {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 90.0F},
            {{SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 180.0F},
            {{SDL_CONTROLLER_BUTTON_DPAD_LEFT}, 270.0F},
            {{SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 45.0F},
            {{}, platform::kPovCentred},
        };
        for (const auto& [buttons, degree] : hats) {
            for (int b = SDL_CONTROLLER_BUTTON_DPAD_UP; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b) {
                pad.button(b, buttons.contains(b));
            }
            QCOMPARE(poll(10).povs, QList<float>{degree});
        }
    }

    // A joystick SDL does not know: its own buttons, axes and first hat in order.
    void plainJoystickInOrder() {
        fixture::VirtualPad stick(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 32, 2);
        QVERIFY(activate());
        poll();
        stick.button(31, true);
        stick.button(4, true);
        for (int a = 0; a < 6; ++a) {
            stick.axis(a, (a + 1) * 4096);
        }
        stick.hat(0, SDL_HAT_LEFT);
        stick.hat(1, SDL_HAT_UP);
        const Reports reports = poll();
        QCOMPARE(reports.buttons, QList<quint32>{0x80000010U});
        QCOMPARE(reports.moves.size(), 1);
        const JoystickPositions p = reports.moves.first();
        const QList<double> got{p.x, p.y, p.z, p.r, p.u, p.v};
        for (int a = 0; a < 6; ++a) {
            QCOMPARE(got[a], (a + 1) * 4096 / 32767.0);
        }
        QCOMPARE(reports.povs, QList<float>{270.0F});
    }

    // Without Advanced only X and Y are reported, and no hat.
    void basicReportsOnlyTheFirstStick() {
        fixture::VirtualPad pad;
        QVERIFY(activate());
        m_joystick->setAdvanced(false);
        poll();
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        const Reports reports = poll();
        QCOMPARE(reports.moves.size(), 1);
        QCOMPARE(reports.moves.first(), (JoystickPositions{0, -1.0, 0, 0, 0, 0}));
        QVERIFY(reports.povs.isEmpty());
    }

    // Held controls report again after 500 ms, and every 500 ms after that;
    // a stick at rest or with a little noise repeats nothing.
    void heldControlsRepeat() {
        fixture::VirtualPad pad;
        QVERIFY(activate());
        poll();
        pad.button(SDL_CONTROLLER_BUTTON_START, true);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        Reports reports = poll();
        QCOMPARE(reports.buttons.size(), 1);
        QCOMPARE(reports.moves.size(), 1);
        QCOMPARE(reports.povs.size(), 1);
        reports = poll(499);
        QVERIFY(reports.buttons.isEmpty() && reports.moves.isEmpty() && reports.povs.isEmpty());
        for (int round = 0; round < 3; ++round) {
            reports = poll(round == 0 ? 1 : 500);
            QCOMPARE(reports.buttons, QList<quint32>{128U});
            QCOMPARE(reports.moves.size(), 1);
            QCOMPARE(reports.povs, QList<float>{270.0F});
        }

        pad.release();
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 1000);  // noise at rest
        reports = poll(10);
        QVERIFY(reports.buttons.isEmpty());
        QCOMPARE(reports.moves.size(), 1);
        QCOMPARE(reports.povs, QList<float>{platform::kPovCentred});
        reports = poll(5000);
        QVERIFY(reports.buttons.isEmpty() && reports.moves.isEmpty() && reports.povs.isEmpty());
    }

    // Unplugged while active: the reports stop and the service stays on; a pad
    // plugged in again is picked up at the next reading.
    void unplugAndReplug() {
        auto pad = std::make_unique<fixture::VirtualPad>();
        QVERIFY(activate());
        poll();
        pad->button(SDL_CONTROLLER_BUTTON_START, true);
        QCOMPARE(poll().buttons.size(), 1);

        pad.reset();
        const Reports gone = poll(600);
        QVERIFY(gone.buttons.isEmpty() && gone.moves.isEmpty() && gone.povs.isEmpty());
        QVERIFY(!m_joystick->deviceOpen());
        QVERIFY(m_joystick->active());
        QVERIFY(m_joystick->pollTimer().isActive());
        // Without a device it only looks out for one, now and then.
        QCOMPARE(m_joystick->pollTimer().interval(), platform::SdlJoystick::kNoDeviceInterval);

        fixture::VirtualPad again;
        again.button(SDL_CONTROLLER_BUTTON_A, true);
        QCOMPARE(poll(10).buttons, QList<quint32>{1U});
        QVERIFY(m_joystick->deviceOpen());
        QCOMPARE(m_joystick->pollTimer().interval(), 100);
    }

    // The polling timer reads the device by itself, at the polling interval.
    void pollingTimerReads() {
        fixture::VirtualPad pad;
        QVERIFY(activate());
        QCOMPARE(m_joystick->pollTimer().interval(), 100);
        QSignalSpy pressed(m_joystick.get(), &platform::Joystick::buttonDown);
        pad.button(SDL_CONTROLLER_BUTTON_Y, true);
        QVERIFY(pressed.wait());
        QCOMPARE(pressed.first().first().value<quint32>(), 8U);

        m_joystick->setPollingInterval(0);
        QVERIFY(!m_joystick->pollTimer().isActive());
        m_joystick->setActive(false);
        QVERIFY(!m_joystick->active());
    }

    void noDeviceNoActivation() {
        QVERIFY(!activate());
        QVERIFY(!m_joystick->pollTimer().isActive());
        // A pad that comes later needs a new activation.
        fixture::VirtualPad pad;
        QVERIFY(poll().buttons.isEmpty());
        m_joystick->setActive(true);
        QVERIFY(m_joystick->active());
    }
};

QTEST_GUILESS_MAIN(TestSdlJoystick)
#include "tst_sdl_joystick.moc"
