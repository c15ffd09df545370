// The Settings tab's handlers on their own: a Settings tab, the tabs and the
// few parts the handlers reach, on a bare main window that is never shown.
// Failing platform services stand in where a switch's action must fail.

#include "about_handlers.h"
#include "about_panel.h"
#include "control_pad.h"
#include "joystick_input.h"
#include "log_router.h"
#include "log_window.h"
#include "main_settings.h"
#include "monitor_power.h"
#include "pad_commands.h"
#include "page_control.h"
#include "placed_window.h"
#include "settings.h"
#include "settings_handlers.h"
#include "settings_tab.h"
#include "shell_menu.h"
#include "state_poll.h"
#include "status_panels.h"
#include "switch_button.h"
#include "tag.h"
#include "theme.h"
#include "win_restorer.h"
#include "window_fixture.h"
#include "window_images.h"
#include "window_layout.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A joystick that never becomes active: switching it on fails.
class AbsentJoystick final : public platform::Joystick {
public:
    void setAdvanced(bool) override {}
    bool advanced() const override { return false; }
    void setPollingInterval(int) override {}
    int pollingInterval() const override { return 0; }
    void setActive(bool) override {}
    bool active() const override { return false; }
    int id() const override { return 0; }
};

// An explorer entry that is there or not, and that no write changes.
class StuckShellMenu final : public platform::ShellMenu {
public:
    explicit StuckShellMenu(bool present) : m_present(present) {}
    int writes = 0;

    bool hasRoot() const override { return true; }
    bool createRoot() override { return fail(); }
    bool hasVerb(const QString&) const override { return m_present; }
    bool createVerb(const QString&) override { return fail(); }
    bool removeVerb(const QString&) override { return fail(); }
    bool hasCommand(const QString&) const override { return m_present; }
    bool createCommand(const QString&) override { return fail(); }
    bool removeCommand(const QString&) override { return fail(); }
    QString caption(const QString&) const override { return {}; }
    bool setCaption(const QString&, const QString&) override { return fail(); }
    QString icon(const QString&) const override { return {}; }
    bool setIcon(const QString&, const QString&) override { return fail(); }
    QString command(const QString&) const override { return {}; }
    bool setCommand(const QString&, const QString&) override { return fail(); }

private:
    bool fail() {
        ++writes;
        return false;
    }
    bool m_present;
};

class CountedMonitorPower final : public platform::MonitorPower {
public:
    explicit CountedMonitorPower(int& count) : m_count(count) {}
    void switchOff(Report report) override {
        ++m_count;
        report(u"test way"_s);
    }

private:
    int& m_count;
};

TWindowTimings handlerTimings() {
    TWindowTimings timings;
    timings.checkBoxMs = 10;
    timings.pollSecondMs = 10;
    return timings;
}

// The parts the handlers reach, on a bare main window.
struct HandlerParts {
    QMainWindow host;
    SettingsTab* tab = new SettingsTab(&host);
    PageControl* tabs = new PageControl(u"scGPPC_Main"_s, IL_PC(), &host);
    ControlPad* pad = new ControlPad(&host);
    StatusPanels* statusBar = new StatusPanels(u"scStatusBar"_s, &host);
    PadCommands* commands = new PadCommands(&host, pad, &host);
    StatePoll* poll = new StatePoll(
        tabs, []() {}, &host);
    WindowLayout* layout = new WindowLayout(&host, pad, statusBar, tab->scGPS_Show_Log, &host);
    TAboutHandlers* about = new TAboutHandlers(
        &host, tab->scExP_About, tab->scLB_Site, []() { return u"QARN"_s; }, &host);
    JoystickInput* joystick = new JoystickInput(std::make_unique<AbsentJoystick>(), &host);
    WidgetPlacement placement{&host};
    SettingsHandlers* handlers;

    HandlerParts() {
        host.setObjectName(u"F_Main_Control"_s);
        tabs->addPage(new QWidget, u"Control"_s, 0);
        tabs->addPage(tab, u"Settings"_s, 3);
        handlers = new SettingsHandlers(&host, tab, tabs, layout, poll, commands, about, joystick, &placement, &host);
    }
    QTimer* checkBox() const { return host.findChild<QTimer*>(u"T_Check_Box"_s); }
    QTimer* pollTimer() const { return host.findChild<QTimer*>(u"T_Refresh"_s); }
};

QString TSettings::*const kSwitchSettings[] = {&TSettings::s_Show_Control, &TSettings::s_Show_Random,
                                               &TSettings::s_Form_On_Top, &TSettings::s_Show_Log};

}  // namespace

class TestSettingsHandlers : public QObject {
    Q_OBJECT

    std::optional<fixture::TempHome> m_home;
    std::optional<fixture::ScopedWindowTimings> m_timings;
    QStringList m_log;

    bool logged(const QString& line) const { return m_log.contains(line); }

private Q_SLOTS:
    void init() {
        m_home.emplace();
        m_timings.emplace(handlerTimings());
        const QString ini = fixture::placeProgram(*m_home, u"someone"_s);
        Load_Settings(std::make_unique<TWinRestorer>(ini, kWhatSave));
        Main_Settings = T_Main_Settings();
        Set_Log_Sink([this](const QString& line) { m_log << line; });
    }
    void cleanup() {
        Set_Log_Sink({});
        m_log.clear();
        WinRestorer.reset();
        m_timings.reset();
        m_home.reset();
    }

    // A switch whose action fails is turned back by T_Check_Box, once: the
    // revert's own toggle leaves nothing for the timer's next turn. The
    // explorer switch set from code (its tag not 1) does nothing at all.
    void failedSwitchTurnsBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("reverted");

        QTest::newRow("joystick cannot be switched on") << u"scGPS_Joystick"_s << false << 0 << true;
        QTest::newRow("explorer entry cannot be added") << u"scGPS_Pop_Menu"_s << false << 1 << true;
        QTest::newRow("explorer entry cannot be removed") << u"scGPS_Pop_Menu"_s << true << 1 << true;
        QTest::newRow("explorer switch set from code") << u"scGPS_Pop_Menu"_s << false << 0 << false;
    }
    void failedSwitchTurnsBack() {
        QFETCH(QString, name);
        QFETCH(bool, startOn);
        QFETCH(int, tag);
        QFETCH(bool, reverted);
        auto* menu = new StuckShellMenu(startOn);
        auto saved = platform::setShellMenu(std::unique_ptr<platform::ShellMenu>(menu));
        HandlerParts parts;
        auto* sw = parts.host.findChild<SwitchButton*>(name);
        QVERIFY(sw != nullptr);
        {
            const QSignalBlocker quiet(sw);
            sw->setChecked(startOn);
        }
        setTag(sw, tag);

        const fixture::TimerTurns revert(&parts.host, u"T_Check_Box"_s);
        sw->setChecked(!startOn);
        if (!reverted) {
            // The handler started no revert, so none can come.
            QVERIFY(!parts.checkBox()->isActive());
            QCOMPARE(sw->isChecked(), !startOn);
            QCOMPARE(menu->writes, 0);
        } else {
            QVERIFY(parts.checkBox()->isActive());
            QTRY_COMPARE(sw->isChecked(), startOn);
            QTRY_VERIFY(revert.hadTurn());
            QCOMPARE(sw->isChecked(), startOn);
            QCOMPARE(tagOf(parts.checkBox()), 0);
        }
        if (name == u"scGPS_Pop_Menu"_s && reverted) {
            QVERIFY(menu->writes > 0);
        }
        if (name == u"scGPS_Joystick"_s) {
            QVERIFY(logged(u"Error: activation [0]"_s));
            QCOMPARE(Settings.s_Joystick, u"Off"_s);
        }
        platform::setShellMenu(std::move(saved));
    }

    // The window's own switches write their settings as "On" and "Off".
    void switchesKeepTheirSettings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("setting");

        QTest::newRow("show control") << u"scGPS_Show_Control"_s << 0;
        QTest::newRow("random") << u"scGPS_Random"_s << 1;
        QTest::newRow("on top") << u"scGPS_On_Top"_s << 2;
        QTest::newRow("show log") << u"scGPS_Show_Log"_s << 3;
    }
    void switchesKeepTheirSettings() {
        QFETCH(QString, name);
        QFETCH(int, setting);
        HandlerParts parts;
        auto* sw = parts.host.findChild<SwitchButton*>(name);
        QVERIFY(sw != nullptr);
        QString& value = Settings.*kSwitchSettings[setting];
        sw->setChecked(true);
        QCOMPARE(value, u"On"_s);
        sw->setChecked(false);
        QCOMPARE(value, u"Off"_s);
    }

    // The log switch makes the one log window when first switched on and
    // shows and hides it; the user closing the window turns the switch off.
    void logWindowFollowsItsSwitch() {
        HandlerParts parts;
        SwitchButton* sw = parts.tab->scGPS_Show_Log;
        QVERIFY(F_Log == nullptr);
        sw->setChecked(true);
        QVERIFY(F_Log != nullptr);
        TF_Log* log = F_Log;
        QVERIFY(log->isVisible());
        log->close();
        QVERIFY(!sw->isChecked());
        QVERIFY(!log->isVisible());
        QCOMPARE(Settings.s_Show_Log, u"Off"_s);
        sw->setChecked(true);
        QCOMPARE(F_Log, log);
        QVERIFY(log->isVisible());
        QCOMPARE(parts.host.findChildren<TF_Log*>().size(), 1);
    }

    // Where the settings live, when that is not the usual place beside the
    // program, was found out before any log window existed: the log window
    // says it when it first opens, and only then.
    void logWindowSaysWhereTheSettingsAre() {
        const platform::TIniLocation location{m_home->path(u"qarn.ini"_s), m_home->path(u"qarn.ini"_s),
                                              m_home->path(u"config/qarn.ini"_s)};
        Load_Settings(std::make_unique<TWinRestorer>(location, kWhatSave));
        const QStringList notes = WinRestorer->notes();
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes.first().startsWith(u"Settings: read from "_s + location.readPath));
        HandlerParts parts;
        SwitchButton* sw = parts.tab->scGPS_Show_Log;
        sw->setChecked(true);
        QCOMPARE(m_log.count(notes.first()), 1);
        sw->setChecked(false);
        sw->setChecked(true);
        QCOMPARE(m_log.count(notes.first()), 1);
    }

    // The remembered tab comes back by its caption; an unknown caption
    // leaves the tab where it is. A change of tab is remembered and logged.
    void activePage_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("shown");

        QTest::newRow("settings") << 0 << u"Settings"_s << 1;
        QTest::newRow("control") << 1 << u"Control"_s << 0;
        QTest::newRow("unknown") << 1 << u"Media"_s << 1;
        QTest::newRow("none") << 0 << QString() << 0;
    }
    void activePage() {
        QFETCH(int, start);
        QFETCH(QString, saved);
        QFETCH(int, shown);
        HandlerParts parts;
        parts.tabs->setCurrentIndex(start);
        Settings.s_ActivePage = saved;
        parts.handlers->Set_Active_Page();
        QCOMPARE(parts.tabs->currentIndex(), shown);

        parts.tabs->setCurrentIndex(1 - shown);
        const QString caption = parts.tabs->tabText(1 - shown);
        QCOMPARE(Settings.s_ActivePage, caption);
        QVERIFY(logged(u"Tab: "_s + caption));
    }

    // A style picked by the user stops the poll, is applied and kept, and
    // the Settings tab's picture follows its darkness; a style that cannot
    // be applied is reported and changes nothing.
    void style_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("picture");

        QTest::newRow("dark") << u"Carbon"_s << true << 4;
        QTest::newRow("light") << u"Smokey Quartz Kamri"_s << true << 3;
        QTest::newRow("unknown") << u"No Such Style"_s << false << 3;
    }
    void style() {
        QFETCH(QString, name);
        QFETCH(bool, applied);
        QFETCH(int, picture);
        HandlerParts parts;
        QComboBox* styles = parts.tab->scCB_Style;
        styles->addItems(Theme_Names());
        styles->addItem(u"No Such Style"_s);
        Main_Settings.n_Key_Press = 2;
        parts.poll->Set_Timer_Refresh();
        QVERIFY(parts.pollTimer()->isActive());
        const QString before = Settings.s_ActiveStyle;

        styles->setCurrentText(name);
        Q_EMIT styles->activated(styles->currentIndex());
        QVERIFY(!parts.pollTimer()->isActive());
        QCOMPARE(Settings.s_ActiveStyle, applied ? name : before);
        QCOMPARE(parts.tabs->imageIndex(1), picture);
        QCOMPARE(logged(u"Set_Style: "_s + name), applied);
        if (!applied) {
            QVERIFY(std::any_of(m_log.cbegin(), m_log.cend(),
                                [](const QString& line) { return line.startsWith(u"Exception: "_s); }));
        }
        Apply_Theme(before);
    }

    // "Screen on/off" asks the display to switch off and names the window
    // that carries the request: the log window, or every window without one.
    void screenOff_data() {
        QTest::addColumn<bool>("withLog");
        QTest::newRow("no log window") << false;
        QTest::newRow("log window") << true;
    }
    void screenOff() {
        QFETCH(bool, withLog);
        int offs = 0;
        auto saved = platform::setMonitorPower(std::make_unique<CountedMonitorPower>(offs));
        HandlerParts parts;
        if (withLog) {
            parts.tab->scGPS_Show_Log->setChecked(true);
        }
        parts.tab->scGPB_Screen_on_off->click();
        QCOMPARE(offs, 1);
        const QString target = withLog ? QString::number(quintptr(F_Log->winId())) : u"65535"_s;
        QVERIFY(logged(u"Screen_on_off: ["_s + target + u']'));
        QVERIFY(logged(u"Screen_on_off: switched off by test way"_s));
        platform::setMonitorPower(std::move(saved));
    }
};

QTEST_MAIN(TestSettingsHandlers)
#include "tst_settings_handlers.moc"
