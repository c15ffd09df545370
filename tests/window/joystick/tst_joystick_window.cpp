// The joystick in the main window: the Joystick switch with and without a
// pad, the press burst that paces a held hat, the pad unplugged and plugged
// in again, and a pad's Start button reaching an emulated Dune HD player
// while the window is not the active one.

#include "dune_device.h"
#include "joystick_input.h"
#include "log_router.h"
#include "pad_button.h"
#include "player_emulator.h"
#include "sdl_joystick.h"
#include "settings_tab.h"
#include "switch_button.h"
#include "tag.h"
#include "transport.h"
#include "virtual_pad.h"
#include "window_fixture.h"

#include <QTimer>

using namespace Qt::StringLiterals;
using fixture::child;

class TestJoystickWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::optional<fixture::ScopedWindowTimings> m_timings;
    std::unique_ptr<fixture::SdlJoysticks> m_sdl;
    std::unique_ptr<TF_Main_Control> m_window;
    platform::SdlJoystick* m_service = nullptr;
    QString m_ini;
    QStringList m_log;
    qint64 m_now = 10000;
    bool m_manual = true;  // the test reads the device itself

    void start(const QString& ini = {}) {
        fixture::writeFile(m_ini, ini.toUtf8());
        m_window = fixture::startWindow(m_ini);
        // Every line, whether the log window shows it or not.
        Set_Log_Sink([this](const QString& line) { m_log << line; });
    }
    SwitchButton* joystickSwitch() const { return m_window->settingsTab()->scGPS_Joystick; }
    QTimer* timer(const QString& name) const { return m_window->findChild<QTimer*>(name); }
    // Waits for a timer to have had its turn.
    bool hadItsTurn(const QString& name) const {
        return QTest::qWaitFor([this, name]() { return !timer(name)->isActive(); }, 5000);
    }
    void switchOn() {
        joystickSwitch()->setChecked(true);
        if (m_manual && m_service->active()) {
            m_service->setPollingInterval(0);
        }
    }
    void poll(int later = 0) {
        m_now += later;
        m_service->poll();
    }
    int logged(const QString& line) const { return int(m_log.count(line)); }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        m_sdl = std::make_unique<fixture::SdlJoysticks>();
        QVERIFY(m_sdl->up());
        if (fixture::SdlJoysticks::devices() > 0) {
            QSKIP("a joystick is plugged into this machine");
        }
        // The server start, a switch's revert and a joystick command's wait
        // are short; the press burst keeps its length.
        TWindowTimings timings = fixture::shortWindowTimings();
        timings.keyPressOnMs = 30;
        m_timings.emplace(timings);
        m_home = std::make_unique<fixture::TempHome>();
        m_ini = fixture::placeProgram(*m_home, u"someone"_s);
        m_manual = true;
        platform::setJoystickFactory([this]() {
            auto service = std::make_unique<platform::SdlJoystick>();
            m_service = service.get();
            if (m_manual) {
                service->setClock([this]() { return m_now; });
            }
            return service;
        });
    }
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, 20000);
        platform::setJoystickFactory({});
        m_log.clear();
        m_sdl.reset();
        m_home.reset();
        m_timings.reset();
    }

    // Without a pad the switch fails, and 100 ms later it is off again and
    // the setting says so.
    void noJoystickSwitchesBackOff() {
        start();
        QTRY_VERIFY(!timer(u"T_Server"_s)->isActive());
        m_log.clear();
        joystickSwitch()->setChecked(true);
        QVERIFY(joystickSwitch()->isChecked());
        QCOMPARE(tagOf(timer(u"T_Check_Box"_s)), 1);
        QVERIFY(hadItsTurn(u"T_Check_Box"_s));
        QVERIFY(!joystickSwitch()->isChecked());
        QVERIFY(!m_service->active());
        QCOMPARE(Settings.s_Joystick, u"Off"_s);
        QCOMPARE(m_log.filter(u"[0]"_s), (QStringList{u"Error: activation [0]"_s, u"scGPS_Joystick:off [0]"_s}));
    }

    // The saved switch turns the joystick on after the server start; closing
    // the window releases it and saves the switch.
    void switchFromTheSettingsAndClose() {
        fixture::VirtualPad pad;
        start(u"[Joystick]\nJoystick=On\n"_s);
        QTRY_VERIFY(joystickSwitch()->isChecked());
        QVERIFY(m_service->active());
        QCOMPARE(logged(u"scGPS_Joystick:on [0]"_s), 1);
        m_window->close();
        QVERIFY(!m_service->active());
        QVERIFY(!m_service->advanced());
        QVERIFY(fixture::readFile(m_ini).contains(u"\nJoystick=On"_s));
    }

    // A held hat runs its command again each time the press burst of the
    // last one has ended, and only then.
    void heldHatRepeatsAfterEachBurst() {
        fixture::VirtualPad pad;
        start();
        switchOn();
        poll();
        PadButton* up = child<PadButton>(m_window.get(), u"scB_Up"_s);
        // The burst ends when the test lets it, not after a time that a
        // stall of the machine could pass before the test has looked.
        QTimer* burstEnd = timer(u"T_KeyPressOff"_s);
        burstEnd->setInterval(24 * 3600 * 1000);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        poll();
        for (int round = 1; round <= 3; ++round) {
            QVERIFY(hadItsTurn(u"T_KeyPressOn"_s));
            QCOMPARE(logged(u"ButtonA: Up"_s), round);
            QVERIFY(up->isHeldDown());
            // The burst holds: the repeat of the hat produces nothing.
            poll(500);
            QCOMPARE(logged(u"CROSS [C_U]"_s), round);
            QVERIFY(!timer(u"T_KeyPressOn"_s)->isActive());
            QVERIFY(burstEnd->isActive());
            burstEnd->setInterval(0);  // restarts it: its turn comes now
            QVERIFY(hadItsTurn(u"T_KeyPressOff"_s));
            burstEnd->setInterval(24 * 3600 * 1000);
            QVERIFY(!up->isHeldDown());
            poll(500);
            QCOMPARE(logged(u"CROSS [C_U]"_s), round + 1);
        }
    }

    // Unplugged while on: the reports stop, the switch stays on and nothing
    // is reported as an error; a pad plugged in again works at once.
    void unplugAndReplug() {
        auto pad = std::make_unique<fixture::VirtualPad>();
        start();
        switchOn();
        poll();
        pad->button(SDL_CONTROLLER_BUTTON_START, true);
        poll();
        QVERIFY(hadItsTurn(u"T_KeyPressOn"_s));
        QCOMPARE(logged(u"ButtonA: Play"_s), 1);
        QVERIFY(hadItsTurn(u"T_KeyPressOff"_s));  // the burst is over

        pad.reset();
        const qsizetype before = m_log.size();
        poll(600);
        poll(600);
        QCOMPARE(m_log.size(), before);
        QVERIFY(joystickSwitch()->isChecked());
        QCOMPARE(Settings.s_Joystick, u"On"_s);

        fixture::VirtualPad again;
        again.button(SDL_CONTROLLER_BUTTON_BACK, true);
        poll(10);
        QVERIFY(hadItsTurn(u"T_KeyPressOn"_s));
        QCOMPARE(m_log.mid(before),
                 (QStringList{u"BTN [B7]"_s, u"BTN_J: [B7] [7]"_s, u"OnTimer [7]"_s, u"ButtonA: Select"_s}));
    }

    // The pad's Start button plays on the Dune HD player, through the real
    // polling timer, while another window is the active one.
    void startButtonPlaysWhileInactive() {
        m_manual = false;
        emulator::PlayerEmulator dune(emulator::Family::Dune);
        QVERIFY2(dune.listen(), qPrintable(dune.errorString()));
        const QString entry = u"Dune HD Pro ["_s + dune.hostAndPort() + u']';
        fixture::VirtualPad pad;
        start(u"[Players]\nPlayers="_s + entry + u"|\nActive_Player="_s + entry + u"\n[Joystick]\nJoystick=On\n"_s);
        QTRY_VERIFY(joystickSwitch()->isChecked());
        QCOMPARE(m_service->pollTimer().interval(), 100);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!m_window->isActiveWindow());

        pad.button(SDL_CONTROLLER_BUTTON_START, true);
        const auto played = [&dune]() {
            const QList<QByteArray> lines = dune.requestLines();
            return int(std::count_if(lines.cbegin(), lines.cend(),
                                     [](const QByteArray& line) { return line.contains("ir_code=B748BF00"); }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(played(), 1, 10000);
        pad.button(SDL_CONTROLLER_BUTTON_START, false);
        QVERIFY(logged(u"BTN_J: [B8] [8]"_s) >= 1);  // held, it may have repeated meanwhile
    }
};

QTEST_MAIN(TestJoystickWindow)
#include "tst_joystick_window.moc"
