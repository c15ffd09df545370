/*
 * Drives the main control window through Qt Test, checking its layout, its ini-file round trips,
 * its log window, its styles and the shell context-menu switch. Before each test, init makes a
 * fresh temporary home with the program placed in it, short window timings and a plugged joystick;
 * cleanup closes the window and undoes those global hooks. Most tests write the ini text, call
 * start, act on child widgets found by object name, then restart or close the window so iniValue
 * can read back what was saved. FakeShellMenu stands in for the platform menu store, and
 * fixture::TimerTurns watchers show when a delayed layout, server start or revert has run.
 */
#include "control_pad.h"
#include "explorer_entry.h"
#include "helpers.h"
#include "ini_document.h"
#include "log_window.h"
#include "media_scan.h"
#include "pad_button.h"
#include "pad_layout.h"
#include "page_control.h"
#include "player_entry.h"
#include "rollup_panel.h"
#include "shell_menu.h"
#include "state_view.h"
#include "status_panels.h"
#include "switch_button.h"
#include "tag.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

using namespace Qt::StringLiterals;
using fixture::child;

namespace {

// A context-menu store in memory whose additions or removals can be made to fail.
class FakeShellMenu final : public platform::ShellMenu {
public:
    // When set, every add-type call fails and leaves present as it was.
    bool failAdd = false;
    // When set, removal calls fail even while an entry is present.
    bool failRemove = false;
    // Whether the entry exists; every has* query and the caption, icon and command getters report
    // it.
    bool present = false;
    // Counts every add or remove attempt, failed or not, so a test sees how many write steps the
    // window tried.
    int writes = 0;

    // The root always exists and creating it succeeds without counting as a write, so writes only
    // counts verb, command, caption, icon and command-text steps.
    bool hasRoot() const override { return true; }
    bool createRoot() override { return true; }
    bool hasVerb(const QString&) const override { return present; }
    bool createVerb(const QString&) override { return add(); }
    bool removeVerb(const QString&) override { return remove(); }
    bool hasCommand(const QString&) const override { return present; }
    bool createCommand(const QString&) override { return add(); }
    bool removeCommand(const QString&) override { return remove(); }
    // Non-empty only while present; icon and command reuse it, so all three getters go empty
    // together.
    QString caption(const QString&) const override { return present ? u"c"_s : QString(); }
    bool setCaption(const QString&, const QString&) override { return add(); }
    QString icon(const QString&) const override { return caption({}); }
    bool setIcon(const QString&, const QString&) override { return add(); }
    QString command(const QString&) const override { return caption({}); }
    bool setCommand(const QString&, const QString&) override { return add(); }

private:
    // A success sets present and nothing here clears it again; a failure leaves it unchanged. From
    // present false with failAdd false: writes 1, present true, returns true.
    bool add() {
        ++writes;
        present = present || !failAdd;
        return !failAdd;
    }
    // Removing when nothing is present fails, yet still counts as a write.
    bool remove() {
        ++writes;
        if (failRemove || !present) {
            return false;
        }
        present = false;
        return true;
    }
};

// Returns the trimmed text after "key=" on the first line that starts with it, whatever section
// that line sits in, or an empty string when no line matches. Trimming also drops a trailing
// carriage return, so "Glue=On\r" gives "On". Matching on "key=" keeps "Glue" from matching a
// longer key such as "Glue_X".
QString iniValue(const QString& ini, const QString& key) {
    for (const QString& line : fixture::readFile(ini).split(u'\n')) {
        if (line.startsWith(key + u'=')) {
            return line.sliced(key.size() + 1).trimmed();
        }
    }
    return {};
}

}  // namespace

// Per-test state is the temporary home, the owned window, the ini path and the timing override;
// the helpers below look widgets up by object name under the current window.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    // Replaced by every start, so widget pointers taken before a restart belong to the old window
    // and must be looked up again.
    std::unique_ptr<TF_Main_Control> m_window;
    QString m_ini;
    // Optional so a test can drop the short timings and install the program's own before start, as
    // composition does.
    std::optional<fixture::ScopedWindowTimings> m_timings;

    // Replaces the whole file, so it only affects the window when called before start.
    void writeIni(const QString& text) { fixture::writeFile(m_ini, text.toUtf8()); }
    void start() { m_window = fixture::startWindow(m_ini); }
    // Closing is what writes the settings, so the file read right after a restart holds the values
    // the old window saved.
    void restart() {
        fixture::closeWindow(m_window);
        start();
    }
    SwitchButton* switchNamed(const QString& name) const { return child<SwitchButton>(m_window.get(), name); }
    // Index 0 is the Control tab and 1 the Settings tab, as savedTabIsSelected shows.
    void showTab(int index) const { child<QTabWidget>(m_window.get(), u"scGPPC_Main"_s)->setCurrentIndex(index); }
    QStringList logLines() const {
        // Empty while no log window exists.
        return F_Log == nullptr ? QStringList() : F_Log->logText().split(u'\n');
    }
    // Only a line ending in "]: " plus the whole text counts, so "during" does not match a line
    // ending "]: during x".
    bool logged(const QString& text) const {
        for (const QString& line : logLines()) {
            if (line.endsWith(u"]: "_s + text)) {
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    // The tests close and reopen windows again and again; closing the last one would otherwise
    // quit the application mid-run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Timings are set before any window is made; placeProgram returns the ini path the whole test
    // uses.
    void init() {
        m_timings.emplace(fixture::shortWindowTimings());
        m_home = std::make_unique<fixture::TempHome>();
        m_ini = fixture::placeProgram(*m_home, u"qarn"_s);
        // The Joystick switch stays on only with a pad to drive.
        fixture::usePluggedJoystick();
    }
    // Closes any window still open, then resets the timing override and the joystick and
    // shell-menu hooks so nothing carries into the next test.
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        m_timings.reset();
        platform::setJoystickFactory({});
        platform::setShellMenu(nullptr);
        m_home.reset();
    }

    // Uses the real timings, so intervals match what the program ships with.
    void composition() {
        // The intervals the program runs with.
        m_timings.reset();
        m_timings.emplace(TWindowTimings());
        start();
        QCOMPARE(m_window->objectName(), u"F_Main_Control"_s);
        QCOMPARE(m_window->minimumSize(), QSize(430, 220));
        QCOMPARE(m_window->size(), QSize(431, 698));
        // A resize below the minimum is clamped to 430 by 220.
        m_window->resize(100, 100);
        QCOMPARE(m_window->size(), QSize(430, 220));

        // Every control the pad and the settings tab name, found by name.
        for (const QString& name :
             {u"scB_Eject"_s,     u"scB_Mute"_s,         u"scB_Mode"_s,       u"scB_Power"_s,       u"scB_A"_s,
              u"scB_D"_s,         u"scB_N_1"_s,          u"scB_N_9"_s,        u"scB_N_Clear"_s,     u"scB_N_0"_s,
              u"scB_N_Select"_s,  u"scB_V_Down"_s,       u"scB_V_Up"_s,       u"scB_vol_m"_s,       u"scB_Q"_s,
              u"scB_Up"_s,        u"scB_Zoom"_s,         u"scB_vol_p"_s,      u"scB_Home"_s,        u"scB_Left"_s,
              u"scB_Enter"_s,     u"scB_Right"_s,        u"scB_PopMenu"_s,    u"scB_Return"_s,      u"scB_Down"_s,
              u"scB_Info"_s,      u"scB_Play"_s,         u"scB_Pause"_s,      u"scB_Rew"_s,         u"scB_Fwd"_s,
              u"scB_Stop"_s,      u"scB_Slow"_s,         u"scB_m_10"_s,       u"scB_Prev"_s,        u"scB_Next"_s,
              u"scB_p_10"_s,      u"scB_Subtitle"_s,     u"scB_AR"_s,         u"scB_Audio"_s,       u"scB_Record"_s,
              u"scB_Setup"_s,     u"scB_Url"_s,          u"scB_Screen_B_M"_s, u"scGPB_Text_Edit"_s, u"scGPB_Switch"_s,
              u"scGPB_Text_Ok"_s, u"scGPB_Text_Cancel"_s}) {
            // QVERIFY2 puts the missing name in the failure message; each pad button must also
            // refuse keyboard focus.
            PadButton* button = child<PadButton>(m_window.get(), name);
            QVERIFY2(button != nullptr, qPrintable(name));
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        for (const QString& name :
             {u"scGPP_Main"_s, u"scGP_Control"_s, u"scGP_Key_Number"_s, u"scP_Edit_Text"_s, u"scGPE_Text"_s,
              u"scTB_Volume"_s, u"scGPPB_Track"_s, u"scCB_Player"_s, u"scCB_Style"_s, u"scGPB_Available_Players"_s,
              u"scLB_Site"_s, u"scGPS_Transfer"_s, u"scGPB_Screen_on_off"_s, u"scGPB_TV_UI"_s, u"scExP_About"_s,
              u"scGPMemo_About"_s, u"scExP_Settings"_s, u"scGP_Setting_CheckBox"_s, u"scStatusBar"_s}) {
            // These only need to exist; their type is not checked.
            QVERIFY2(child(m_window.get(), name) != nullptr, qPrintable(name));
        }
        // Start-up state: the edit panel and transfer switch hidden, About rolled up, volume at
        // 48.
        QCOMPARE(child<QLabel>(m_window.get(), u"scL_Show_Control"_s)->text(), u"Play&Open:"_s);
        QVERIFY(!child(m_window.get(), u"scP_Edit_Text"_s)->isVisibleTo(m_window.get()));
        QVERIFY(!child(m_window.get(), u"scGPS_Transfer"_s)->isVisibleTo(m_window.get()));
        QVERIFY(child<RollUpPanel>(m_window.get(), u"scExP_About"_s)->isRolledUp());
        QCOMPARE(child<QSlider>(m_window.get(), u"scTB_Volume"_s)->value(), 48);

        // Nine timers: only the poll repeats; the poll runs from the first showing.
        const QList<std::tuple<QString, int, bool>> timers{
            {u"T_Refresh"_s, 1000, false},   {u"T_Volume"_s, 500, true},     {u"T_Volume_Off"_s, 2000, true},
            {u"T_Move"_s, 100, true},        {u"T_Server"_s, 250, true},     {u"T_Responce"_s, 50, true},
            {u"T_KeyPressOff"_s, 150, true}, {u"T_KeyPressOn"_s, 150, true}, {u"T_Check_Box"_s, 100, true}};
        // Each timer is found by object name and must match both interval and single-shot flag.
        for (const auto& [name, interval, singleShot] : timers) {
            QTimer* timer = m_window->findChild<QTimer*>(name);
            QVERIFY2(timer != nullptr, qPrintable(name));
            QCOMPARE(timer->interval(), interval);
            QCOMPARE(timer->isSingleShot(), singleShot);
        }
        // Right after start only the refresh poll runs, and the settings value mirrors its 1000
        // ms.
        QVERIFY(m_window->findChild<QTimer*>(u"T_Refresh"_s)->isActive());
        QCOMPARE(Main_Settings.n_Interval_Refresh, 1000U);
    }

    // Each Settings-tab switch paired with the ini key it saves to.
    void switchRoundTripsThroughTheIniFile_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::newRow("log") << u"scGPS_Show_Log"_s << u"Show_Log"_s;
        QTest::newRow("on top") << u"scGPS_On_Top"_s << u"Form_OnTop"_s;
        QTest::newRow("mini control") << u"scGPS_Mini_Control"_s << u"Mini_Control"_s;
        QTest::newRow("play and open") << u"scGPS_Show_Control"_s << u"Show_Control"_s;
        QTest::newRow("random") << u"scGPS_Random"_s << u"Random"_s;
        QTest::newRow("glue") << u"scGPS_Glue"_s << u"Glue"_s;
        QTest::newRow("joystick") << u"scGPS_Joystick"_s << u"Joystick"_s;
        QTest::newRow("popup menu") << u"scGPS_Pop_Menu"_s << u"Pop_Menu"_s;
    }
    // Switches on by click and restarts, expecting "On" and a checked switch; then switches off
    // and restarts, expecting "Off" and an unchecked switch.
    void switchRoundTripsThroughTheIniFile() {
        QFETCH(QString, control);
        QFETCH(QString, key);
        // The file manager entry needs a file manager to offer it.
        QVERIFY(QDir().mkpath(m_home->path(u"data/nemo"_s)));
        start();
        showTab(1);
        SwitchButton* sw = switchNamed(control);
        QVERIFY(!sw->isChecked());
        // Clicks 8 px in from the left at mid-height, the point every switch click here uses.
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(8, sw->height() / 2));
        QVERIFY(sw->isChecked());

        restart();
        QCOMPARE(iniValue(m_ini, key), u"On"_s);
        // The joystick comes up after the server start, 250 ms after showing.
        QTRY_VERIFY(switchNamed(control)->isChecked());

        showTab(1);
        sw = switchNamed(control);
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(8, sw->height() / 2));
        restart();
        // Created on the new window before the checks, so its turn is one of this window's server
        // starts.
        const fixture::TimerTurns server(m_window.get(), u"T_Server"_s);
        QCOMPARE(iniValue(m_ini, key), u"Off"_s);
        // Waiting for that turn means the joystick switch has had its chance to come up, so the
        // unchecked result is not just an early read.
        QTRY_VERIFY(server.hadTurn());
        QVERIFY(!switchNamed(control)->isChecked());
    }

    // A saved On shows as tag 1 on the switch button; tag 0 at close saves Off.
    void numberPadModeRoundTrips() {
        writeIni(u"[Settings]\nShow_Number=On\n"_s);
        start();
        QCOMPARE(child<PadButton>(m_window.get(), u"scGPB_Switch"_s)->tag(), 1);
        child<PadButton>(m_window.get(), u"scGPB_Switch"_s)->setTag(0);
        restart();
        QCOMPARE(iniValue(m_ini, u"Show_Number"_s), u"Off"_s);
    }

    // With three players the list is saved sorted, each followed by "|".
    void playersAreSavedSorted() {
        // Three unordered entries, with the middle one active.
        writeIni(
            u"[Players]\nPlayers=Zidoo Z9X [127.0.9.3:9529]|Zappiti [127.0.9.4:8080]|Dune HD [127.0.9.2]\n"
            "Active_Player=Zappiti [127.0.9.4:8080]\n"_s);
        start();
        QCOMPARE(child<QComboBox>(m_window.get(), u"scCB_Player"_s)->currentText(), u"Zappiti [127.0.9.4:8080]"_s);
        // The type number derived for the active entry.
        QCOMPARE(Settings.n_TypePlayer, 2);
        // The caption names the active player and so ends in two brackets.
        QCOMPARE(m_window->windowTitle(), u"QARN VIXU [Zappiti [127.0.9.4:8080]]"_s);
        // Closing saves the list sorted by name, each entry followed by "|".
        fixture::closeWindow(m_window);
        QCOMPARE(iniValue(m_ini, u"Players"_s),
                 u"Dune HD [127.0.9.2]|Zappiti [127.0.9.4:8080]|Zidoo Z9X [127.0.9.3:9529]|"_s);
        QCOMPARE(iniValue(m_ini, u"Active_Player"_s), u"Zappiti [127.0.9.4:8080]"_s);
    }

    // The caption names the player the commands go to: a hand-edited list
    // with blanks around its "|" still finds the saved player, and a saved
    // player that is in no entry gives way to the first one, caption and all.
    void captionNamesTheActivePlayer_data() {
        QTest::addColumn<QString>("players");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("active");
        const QString dune = u"Dune HD [127.0.9.2]"_s;
        const QString zidoo = u"Zidoo Bedroom [127.0.9.3:9529]"_s;
        // Blanks around each "|" are trimmed, leaving two entries that match the saved one.
        QTest::newRow("blanks around |") << dune + u"  |  "_s + zidoo + u" |"_s << zidoo << zidoo;
        // A blank-only entry is dropped, so the list still has two.
        QTest::newRow("blank entry") << dune + u"| |"_s + zidoo + u'|' << zidoo << zidoo;
        // The saved port 9259 differs from the listed 9529, so no entry matches and the first one,
        // Dune, becomes active.
        QTest::newRow("saved one not listed")
            << dune + u'|' + zidoo + u'|' << u"Zidoo Bedroom [127.0.9.3:9259]"_s << dune;
    }
    // In every row the list holds two players, and the combo text, settings, type and caption all
    // follow the active one.
    void captionNamesTheActivePlayer() {
        QFETCH(QString, players);
        QFETCH(QString, saved);
        QFETCH(QString, active);
        writeIni(u"[Players]\nPlayers="_s + players + u"\nActive_Player="_s + saved + u'\n');
        start();
        auto* list = child<QComboBox>(m_window.get(), u"scCB_Player"_s);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), active);
        QCOMPARE(Settings.s_ActivePlayer, active);
        // Uses Type_Player on the expected name rather than a fixed number.
        QCOMPARE(Settings.n_TypePlayer, Type_Player(active));
        QCOMPARE(m_window->windowTitle(), u"QARN VIXU ["_s + active + u']');
    }

    // A focused control of the Settings tab keeps the plain keys: Space and
    // Enter act on it and Esc or P send nothing; the function keys and the
    // Shift shortcuts still reach the player. Back on the Control tab, the
    // keys drive the player again.
    void settingsControlKeepsItsKeys_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");   // the tab shown when the key comes
        QTest::addColumn<bool>("acts");  // the control acts on the key
        QTest::addColumn<int>("sent");   // commands counted
        // Stored as int so it fits a data column; cast back to Qt::KeyboardModifiers when sent.
        const int none = Qt::NoModifier;
        QTest::newRow("Space on a switch") << u"scGPS_Random"_s << int(Qt::Key_Space) << none << 1 << true << 0;
        QTest::newRow("Enter on a switch") << u"scGPS_Random"_s << int(Qt::Key_Return) << none << 1 << true << 0;
        QTest::newRow("keypad Enter on a switch")
            << u"scGPS_Random"_s << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << true << 0;
        QTest::newRow("Esc on a switch") << u"scGPS_Random"_s << int(Qt::Key_Escape) << none << 1 << false << 0;
        QTest::newRow("P on a switch") << u"scGPS_Random"_s << int(Qt::Key_P) << none << 1 << false << 0;
        QTest::newRow("Enter on a button") << u"scGPB_TV_UI"_s << int(Qt::Key_Return) << none << 1 << true << 0;
        QTest::newRow("Down in the player list") << u"scCB_Player"_s << int(Qt::Key_Down) << none << 1 << true << 0;
        QTest::newRow("Esc in the player list") << u"scCB_Player"_s << int(Qt::Key_Escape) << none << 1 << false << 0;
        // Function keys and Shift shortcuts pass the focused switch by and count one command each.
        QTest::newRow("F12 on a switch") << u"scGPS_Random"_s << int(Qt::Key_F12) << none << 1 << false << 1;
        QTest::newRow("Shift+PgUp on a switch")
            << u"scGPS_Random"_s << int(Qt::Key_PageUp) << int(Qt::ShiftModifier) << 1 << false << 1;
        // The same Space with the Control tab shown counts as a command, and the switch does not
        // act.
        QTest::newRow("Space on the Control tab") << u"scGPS_Random"_s << int(Qt::Key_Space) << none << 0 << false << 1;
    }
    void settingsControlKeepsItsKeys() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        QFETCH(bool, acts);
        QFETCH(int, sent);
        // Two players give the commands somewhere to go.
        writeIni(u"[Players]\nPlayers=Dune A|Dune B|\nActive_Player=Dune A\n"_s);
        start();
        // Focus only sticks in an active window; the focusWidget check would fail otherwise.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        showTab(1);
        auto* target = child<QWidget>(m_window.get(), control);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        // For page 0 this hides the Settings tab, and with it the focused control.
        showTab(page);
        // Combo boxes report a pick through activated(int), other controls through clicked().
        QSignalSpy clicked(target,
                           qobject_cast<QComboBox*>(target) != nullptr ? SIGNAL(activated(int)) : SIGNAL(clicked()));
        // n_Cnt_Press counts sent commands, so the difference is what this one key sent.
        const int pressesBefore = Settings.n_Cnt_Press;
        // After the tab change focus may be gone; the key then goes to the main window.
        QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : m_window.get();
        QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.count(), acts ? 1 : 0);
        QCOMPARE(Settings.n_Cnt_Press - pressesBefore, sent);
    }

    // The saved name must match "Settings" exactly, case included; anything else selects the
    // Control tab.
    void savedTabIsSelected_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        QTest::newRow("Settings") << u"Settings"_s << 1;
        QTest::newRow("other case") << u"settings"_s << 0;
        QTest::newRow("unknown") << u"Library"_s << 0;
    }
    void savedTabIsSelected() {
        QFETCH(QString, page);
        QFETCH(int, tab);
        writeIni(u"[Settings]\nActive_Page="_s + page + u'\n');
        start();
        QCOMPARE(child<QTabWidget>(m_window.get(), u"scGPPC_Main"_s)->currentIndex(), tab);
        // Showing the other tab saves that tab's name in the settings.
        showTab(1 - tab);
        QCOMPARE(Settings.s_ActivePage, tab == 1 ? u"Control"_s : u"Settings"_s);
    }

    // Each list gives, in ControlPad::Row order, which of the seven pad rows show at that height;
    // rows 4 and 6 show in every band.
    void bandTable_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<bool>>("shown");
        const QList<bool> low{false, false, false, false, true, false, true};
        const QList<bool> volume{false, false, true, false, true, false, true};
        const QList<bool> service{true, false, true, false, true, false, true};
        const QList<bool> move{true, false, true, true, true, false, true};
        const QList<bool> setup{true, false, true, true, true, true, true};
        const QList<bool> all(7, true);
        // Each band is tried at both edges: 240/241, 300/301, 520/521, 600/601 and 760/761 all
        // fall on different sides.
        QTest::newRow("240") << 240 << low;
        QTest::newRow("241") << 241 << volume;
        QTest::newRow("300") << 300 << volume;
        QTest::newRow("301") << 301 << service;
        QTest::newRow("520") << 520 << service;
        QTest::newRow("521") << 521 << move;
        QTest::newRow("600") << 600 << move;
        QTest::newRow("601") << 601 << setup;
        QTest::newRow("760") << 760 << setup;
        QTest::newRow("761") << 761 << all;
    }
    void bandTable() {
        QFETCH(int, height);
        QFETCH(QList<bool>, shown);
        // Start in a band whose play row differs, to see the new layout come.
        writeIni(u"[F_Main_Control]\nHeight="_s + (height <= 240 ? u"900"_s : u"230"_s) + u'\n');
        start();
        ControlPad* pad = m_window->pad();
        // 100 ms after the last resize the pad is laid out for the new height.
        m_window->resize(431, height);
        // Expected percents come from Pad_Band for the same height, not from fixed numbers here.
        const PadBand& band = Pad_Band(height);
        // Waits for row 4 to take its new value; after that every row is read directly.
        QTRY_COMPARE(pad->rows()[4].value, band.percents[4]);
        for (int row = 0; row < ControlPad::RowCount; ++row) {
            QCOMPARE(pad->rowWidget(ControlPad::Row(row))->isVisibleTo(pad), shown[row]);
            QCOMPARE(pad->rows()[row].value, band.percents[row]);
            // A hidden row takes no room.
            QCOMPARE(pad->cellRect(row, 0).height() == 0, !shown[row]);
        }
        // Moving the window lays nothing out again.
        pad->setRowValues(QList<double>(7, 1.0));
        // After all rows are set to 1.0, the move starts T_Move; once it has turned, a row still
        // at 1.0 shows no new layout ran.
        const fixture::TimerTurns layout(m_window.get(), u"T_Move"_s);
        m_window->move(m_window->pos() + QPoint(5, 5));
        QTRY_VERIFY(layout.hadTurn());
        QCOMPARE(pad->rows()[4].value, 1.0);
    }

    void statusBarPanels() {
        // The expected widths match 70, 20 and 10 percent with halves going to the even neighbour:
        // 425 gives 297.5, 85, 42.5, so 298, 85, 42; 435 gives 304.5, 87, 43.5, so 304, 87, 44.
        QCOMPARE(Status_Panel_Widths(425), (std::array<int, 3>{298, 85, 42}));
        QCOMPARE(Status_Panel_Widths(435), (std::array<int, 3>{304, 87, 44}));  // 43.5 rounds to 44
        start();
        auto* bar = child<StatusPanels>(m_window.get(), u"scStatusBar"_s);
        m_window->resize(600, 698);
        // Panels follow the resize later, so the last panel is awaited and the others are read
        // after it.
        QTRY_COMPARE(bar->panelWidth(2), 60);
        QCOMPARE(bar->panelWidth(1), 120);
        QCOMPARE(bar->panelWidth(0), 420);
    }

    // The log window is glued only when Glue is on and it sits left of the main window, which
    // starts at left 300.
    void gluing_data() {
        QTest::addColumn<QString>("glue");
        QTest::addColumn<int>("logLeft");
        QTest::addColumn<bool>("glued");
        QTest::newRow("on, left") << u"On"_s << 10 << true;
        QTest::newRow("off, left") << u"Off"_s << 10 << false;
        QTest::newRow("on, right") << u"On"_s << 340 << false;
    }
    void gluing() {
        QFETCH(QString, glue);
        QFETCH(int, logLeft);
        QFETCH(bool, glued);
        // Main window at 300,40; log window 433 wide at logLeft,100 and 500 high.
        writeIni(u"[Settings]\nShow_Log=On\nGlue="_s + glue + u"\n[F_Main_Control]\nLeft=300\nTop=40\n"_s +
                 u"[F_Log]\nLeft="_s + QString::number(logLeft) + u"\nTop=100\nWidth=433\nHeight=500\n"_s);
        start();
        QVERIFY(F_Log != nullptr && F_Log->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(F_Log));
        // Watching before the move counts the layout turn that the move starts.
        const fixture::TimerTurns layout(m_window.get(), u"T_Move"_s);
        m_window->move(320, 60);
        const QRect main = m_window->frameGeometry();
        if (glued) {
            // Glued: the log's right edge touches the main window's left edge, with the same top
            // and height.
            QTRY_COMPARE(F_Log->frameGeometry().right() + 1, main.left());
            QCOMPARE(F_Log->frameGeometry().top(), main.top());
            QCOMPARE(F_Log->height(), m_window->height());
        } else {
            // Not glued: after the move's layout turn the log keeps its place and its 500 height.
            QTRY_VERIFY(layout.hadTurn());
            QCOMPARE(F_Log->frameGeometry().topLeft(), QPoint(logLeft, 100));
            QCOMPARE(F_Log->height(), 500);
        }
    }

    // Maximising hides the log, unchecks its switch and saves Off; restoring shows it and checks
    // the switch again.
    void maximiseHidesTheLogWindow() {
        writeIni(u"[Settings]\nShow_Log=On\n"_s);
        start();
        SwitchButton* logSwitch = switchNamed(u"scGPS_Show_Log"_s);
        QVERIFY(F_Log->isVisible());
        m_window->showMaximized();
        QTRY_VERIFY(!F_Log->isVisible());
        QVERIFY(!logSwitch->isChecked());
        QCOMPARE(Settings.s_Show_Log, u"Off"_s);
        m_window->showNormal();
        QTRY_VERIFY(F_Log->isVisible());
        QVERIFY(logSwitch->isChecked());

        // Once back, a resize or mini mode does not bring it back again.
        logSwitch->setChecked(false);
        // With the log switched off by hand, neither the resize nor mini mode may reopen it; the
        // layout turn shows the window has reacted.
        const fixture::TimerTurns layoutAfterResize(m_window.get(), u"T_Move"_s);
        m_window->resize(500, 650);
        switchNamed(u"scGPS_Mini_Control"_s)->setChecked(true);
        QTRY_VERIFY(layoutAfterResize.hadTurn());
        QVERIFY(!F_Log->isVisible());

        // Maximising with the log window hidden: restoring does not show it.
        switchNamed(u"scGPS_Mini_Control"_s)->setChecked(false);
        m_window->showMaximized();
        QTRY_VERIFY(m_window->isMaximized());
        // Watching before showNormal counts the restore's own layout turn.
        const fixture::TimerTurns layoutAfterRestore(m_window.get(), u"T_Move"_s);
        m_window->showNormal();
        QTRY_VERIFY(!m_window->isMaximized());
        QTRY_VERIFY(layoutAfterRestore.hadTurn());
        QVERIFY(!F_Log->isVisible());
    }

    // Mini mode closes the log, saves it as off, drops the height to 220 and hides the key-volume
    // row, while the play and track rows stay shown.
    void miniMode() {
        writeIni(u"[Settings]\nShow_Log=On\n[F_Main_Control]\nWidth=450\nHeight=800\n"_s);
        start();
        QVERIFY(F_Log->isVisible());
        ControlPad* pad = m_window->pad();
        switchNamed(u"scGPS_Mini_Control"_s)->setChecked(true);
        QVERIFY(!F_Log->isVisible());
        QVERIFY(!switchNamed(u"scGPS_Show_Log"_s)->isChecked());
        QCOMPARE(Settings.s_Show_Log, u"Off"_s);
        // 220 equals the minimum height composition checks.
        QCOMPARE(m_window->height(), 220);
        QTRY_VERIFY(!pad->rowWidget(ControlPad::KeyVolume)->isVisibleTo(pad));
        QVERIFY(pad->rowWidget(ControlPad::Play)->isVisibleTo(pad));
        QVERIFY(pad->rowWidget(ControlPad::Track)->isVisibleTo(pad));

        // Off again: the size from before.
        switchNamed(u"scGPS_Mini_Control"_s)->setChecked(false);
        // The exact size from before mini mode comes back.
        QCOMPARE(m_window->size(), QSize(450, 800));
        QTRY_VERIFY(pad->rowWidget(ControlPad::Key)->isVisibleTo(pad));
    }

    // Saved in mini mode: the next start has no other size to go back to
    // than the mini one, so switching off gives at least 700.
    void miniModeFromASmallStart() {
        // The saved height is already 220; switching off grows it to 700 and keeps the width.
        writeIni(u"[Settings]\nMini_Control=On\n[F_Main_Control]\nWidth=450\nHeight=220\n"_s);
        start();
        QVERIFY(switchNamed(u"scGPS_Mini_Control"_s)->isChecked());
        switchNamed(u"scGPS_Mini_Control"_s)->setChecked(false);
        QCOMPARE(m_window->size(), QSize(450, 700));
    }

    // With both log and mini mode saved on, the log window opened at show is
    // closed again at once.
    void logAndMiniAtStart() {
        // The log window exists but is hidden after start, and closing saves Show_Log as Off.
        writeIni(u"[Settings]\nShow_Log=On\nMini_Control=On\n"_s);
        start();
        QVERIFY(F_Log != nullptr);
        QVERIFY(!F_Log->isVisible());
        QCOMPARE(Settings.s_Show_Log, u"Off"_s);
        fixture::closeWindow(m_window);
        QCOMPARE(iniValue(m_ini, u"Show_Log"_s), u"Off"_s);
    }

    // Lines reach the log only while its switch is on; earlier ones are lost.
    void logDelivery() {
        start();
        // Sent before the switch is on, so it must not appear.
        Add_Log(u"before"_s);
        switchNamed(u"scGPS_Show_Log"_s)->setChecked(true);
        Add_Log(u"during"_s);
        switchNamed(u"scGPS_Show_Log"_s)->setChecked(false);
        Add_Log(u"after"_s);
        // Switching back on only to read the text; "after" is missing, so lines sent while off are
        // dropped, not held back.
        switchNamed(u"scGPS_Show_Log"_s)->setChecked(true);
        QVERIFY(logged(u"during"_s));
        QVERIFY(!logged(u"before"_s));
        QVERIFY(!logged(u"after"_s));
        // Closing the log window turns its switch off and keeps its place.
        F_Log->move(123, 77);
        F_Log->resize(450, 400);
        F_Log->close();
        QVERIFY(!switchNamed(u"scGPS_Show_Log"_s)->isChecked());
        QCOMPARE(Settings.s_Show_Log, u"Off"_s);
        // IniDocument reads by section, unlike iniValue, since Left, Top and Width also appear in
        // other sections.
        const IniDocument ini(m_ini);
        QCOMPARE(ini.value(u"F_Log"_s, u"Left"_s), u"123"_s);
        QCOMPARE(ini.value(u"F_Log"_s, u"Top"_s), u"77"_s);
        QCOMPARE(ini.value(u"F_Log"_s, u"Width"_s), u"450"_s);
        // Shown again, it comes back there, wherever it was moved meanwhile.
        F_Log->move(300, 300);
        switchNamed(u"scGPS_Show_Log"_s)->setChecked(true);
        QCOMPARE(F_Log->frameGeometry().topLeft(), QPoint(123, 77));
        QCOMPARE(F_Log->size(), QSize(450, 400));
    }

    // A settings file that cannot be written does not keep the closed log
    // window's switch on.
    void logWindowClosesWhenItsPlaceCannotBeSaved() {
        start();
        switchNamed(u"scGPS_Show_Log"_s)->setChecked(true);
        // A path inside a directory that does not exist.
        const QString unwritable = m_ini + u".missing/qarn.ini"_s;
        // std::exchange puts in a restorer aimed at that path and keeps the real one, which goes
        // back right after the close so later saves reach the test file.
        std::unique_ptr<TWinRestorer> store =
            std::exchange(WinRestorer, std::make_unique<TWinRestorer>(unwritable, kWhatSave));
        F_Log->close();
        WinRestorer = std::move(store);
        QVERIFY(!switchNamed(u"scGPS_Show_Log"_s)->isChecked());
        QCOMPARE(Settings.s_Show_Log, u"Off"_s);
        // The failure must show as a log line holding both "Exception: [" and the unwritable path.
        bool reported = false;
        for (const QString& line : logLines()) {
            reported =
                reported || (line.contains(u"Exception: ["_s) && line.contains(u"Unable to write to "_s + unwritable));
        }
        QVERIFY(reported);
    }

    // The first showing sets the playlist kind the media open writes: PLS.
    void firstShowingSetsThePlaylistKind() {
        // Set to 1 beforehand so the reset to 0 by the first showing can be seen.
        n_PlayList_Type = 1;
        start();
        QCOMPARE(n_PlayList_Type, 0);
    }

    // Show_Log_Values copies the live state into the log window's fields.
    void logValues() {
        start();
        switchNamed(u"scGPS_Show_Log"_s)->setChecked(true);
        Main_Settings.s_Title = u"Film é"_s;
        Main_Settings.s_File_Url = u"smb://nas/film.mkv"_s;
        Main_Settings.n_PosCurr = 42;
        Main_Settings.s_Playback_State = u"playing"_s;
        Main_Settings.n_Protocol_Version = 0;
        Main_Settings.n_Interval_Refresh = 4000;
        m_window->stateView()->Show_Log_Values();
        QCOMPARE(F_Log->scGPE_Title->text(), u"Film é"_s);
        QCOMPARE(F_Log->scGPE_Pos_Current->text(), u"42"_s);
        // Protocol version 0 leaves its field empty.
        QCOMPARE(F_Log->scGPE_PV->text(), QString());
        // With no players in the file, the active-player field shows Dune.
        QCOMPARE(F_Log->scGPE_Active_Player->text(), u"Dune"_s);

        // Nothing playing: the live state forgets what played, but only
        // while the log window is shown.
        Main_Settings.s_Playback_State = u"stopped"_s;
        // While hidden, a stopped state keeps the title, though fields such as the refresh
        // interval still update.
        F_Log->hide();
        m_window->stateView()->Show_Log_Values();
        QCOMPARE(Main_Settings.s_Title, u"Film é"_s);
        QCOMPARE(F_Log->scGPE_Interval_Refresh->text(), u"4000"_s);
        // Once shown, the stopped state clears title, URL and position, and the title field with
        // them.
        F_Log->show();
        m_window->stateView()->Show_Log_Values();
        QVERIFY(Main_Settings.s_Title.isEmpty() && Main_Settings.s_File_Url.isEmpty());
        QCOMPARE(Main_Settings.n_PosCurr, 0);
        QCOMPARE(F_Log->scGPE_Title->text(), QString());
    }

    // Picking a style restyles both windows at once, marks the Settings tab
    // and is saved; the poll pauses until the next answer.
    void styleChange() {
        // Starts from a saved style with the log window shown, so both windows can be checked.
        writeIni(u"[Settings]\nShow_Log=On\nActive_Style=Smokey Quartz Kamri\n"_s);
        start();
        auto* styles = child<QComboBox>(m_window.get(), u"scCB_Style"_s);
        auto* tabs = child<PageControl>(m_window.get(), u"scGPPC_Main"_s);
        QCOMPARE(styles->currentText(), u"Smokey Quartz Kamri"_s);
        // The Settings tab's image index is 3 under this style, 4 under Carbon and 3 again under
        // Windows.
        QCOMPARE(tabs->imageIndex(1), 3);
        // Taken before any change, so the dark check later shows a real change.
        const QColor light = F_Log->palette().color(QPalette::Window);

        // The arrow keys belong to the pad's actions: a pick by the user is
        // the list's activation.
        showTab(1);
        const auto pick = [styles](const QString& name) {
            styles->setCurrentIndex(styles->findText(name));
            Q_EMIT styles->activated(styles->currentIndex());
        };
        pick(u"Carbon"_s);
        QCOMPARE(styles->currentText(), u"Carbon"_s);
        QCOMPARE(Settings.s_ActiveStyle, u"Carbon"_s);
        QCOMPARE(iniValue(m_ini, u"Active_Style"_s), u"Carbon"_s);
        QCOMPARE(tabs->imageIndex(1), 4);
        // The refresh poll is stopped right after the change.
        QVERIFY(!m_window->findChild<QTimer*>(u"T_Refresh"_s)->isActive());
        QVERIFY(logged(u"Set_Style: Carbon"_s));
        // The new colours reach the widgets once the event loop turns.
        for (QWidget* window : {static_cast<QWidget*>(m_window.get()), static_cast<QWidget*>(F_Log)}) {
            QCOMPARE(window->style()->name(), u"fusion"_s);
            QTRY_VERIFY(window->palette().color(QPalette::Window).lightness() < 128);
        }
        QTRY_VERIFY(F_Log->scMemo_Log->palette().color(QPalette::Base).lightness() < 128);
        // Confirms the starting colour was light.
        QVERIFY(light.lightness() >= 128);

        // Back to the platform's look.
        pick(u"Windows"_s);
        QCOMPARE(Settings.s_ActiveStyle, u"Windows"_s);
        QCOMPARE(tabs->imageIndex(1), 3);
        // Closing writes the last picked style.
        fixture::closeWindow(m_window);
        QCOMPARE(iniValue(m_ini, u"Active_Style"_s), u"Windows"_s);
    }

    // A settings file that cannot be written: the picked style still
    // applies, and each failed save is reported.
    void styleAppliesWhenItCannotBeSaved() {
        writeIni(u"[Settings]\nShow_Log=On\n"_s);
        start();
        auto* styles = child<QComboBox>(m_window.get(), u"scCB_Style"_s);
        showTab(1);
        const QString unwritable = m_ini + u".missing/qarn.ini"_s;
        // Same swap as in the log-window test, so only this pick's saves fail.
        std::unique_ptr<TWinRestorer> store =
            std::exchange(WinRestorer, std::make_unique<TWinRestorer>(unwritable, kWhatSave));
        styles->setCurrentIndex(styles->findText(u"Carbon"_s));
        Q_EMIT styles->activated(styles->currentIndex());
        // Put back right after the pick, so later saves reach the real file.
        WinRestorer = std::move(store);
        QCOMPARE(Settings.s_ActiveStyle, u"Carbon"_s);
        QCOMPARE(m_window->style()->name(), u"fusion"_s);
        QTRY_VERIFY(m_window->palette().color(QPalette::Window).lightness() < 128);
        QCOMPARE(child<PageControl>(m_window.get(), u"scGPPC_Main"_s)->imageIndex(1), 4);
        // Two equal reports in a row fold into one line with a repeat count
        // ("[time][module][1]: ..."); whether they are equal depends on which
        // timer's handler last ran before each.
        static const QRegularExpression repeats(u"^\\[[^\\]]*\\]\\[[^\\]]*\\]\\[(\\d+)\\]: "_s);
        int reported = 0;
        for (const QString& line : logLines()) {
            if (line.contains(u"Exception: ["_s) && line.contains(u"Unable to write to "_s + unwritable)) {
                const QRegularExpressionMatch folded = repeats.match(line);
                // Each matching line counts once plus its repeat count, so "[t][m][1]: ..." counts
                // 2.
                reported += 1 + (folded.hasMatch() ? folded.captured(1).toInt() : 0);
            }
        }
        // The single pick must have led to two failed saves in all.
        QCOMPARE(reported, 2);
        // Picks Windows again with the real restorer in place.
        styles->setCurrentIndex(styles->findText(u"Windows"_s));
        Q_EMIT styles->activated(styles->currentIndex());
    }

    // An unknown saved style name shows Windows in the list.
    void unknownSavedStyleShowsWindows() {
        writeIni(u"[Settings]\nActive_Style=Gone Away\n"_s);
        start();
        QCOMPARE(child<QComboBox>(m_window.get(), u"scCB_Style"_s)->currentText(), u"Windows"_s);
    }

    // A failed action of the Explorer-entry switch turns it back 100 ms
    // later; the turn back runs the other action once and is never reverted.
    void explorerSwitchReverts_data() {
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<int>("writes");
        // One failed addition, then the removal's two steps.
        QTest::newRow("adding fails") << false << 3;
        // Two failed removal steps; the entry is complete, so adding writes nothing.
        QTest::newRow("removing fails") << true << 2;
    }
    void explorerSwitchReverts() {
        QFETCH(bool, startOn);
        QFETCH(int, writes);
        // A raw pointer is kept to read the counters after ownership passes to the platform hook.
        auto* menu = new FakeShellMenu;
        // Starting on: the entry exists and removals fail; starting off: it is absent and adding
        // fails.
        menu->present = startOn;
        menu->failAdd = !startOn;
        menu->failRemove = startOn;
        platform::setShellMenu(std::unique_ptr<platform::ShellMenu>(menu));
        start();
        showTab(1);
        SwitchButton* sw = switchNamed(u"scGPS_Pop_Menu"_s);
        // Showing the window only tells whether the entry exists.
        QCOMPARE(sw->isChecked(), startOn);
        QCOMPARE(menu->writes, 0);

        // Watching before the click counts the revert timer's turns.
        const fixture::TimerTurns revert(m_window.get(), u"T_Check_Box"_s);
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(8, sw->height() / 2));
        // The click flips the switch at once; the QTRY then waits for the turn back.
        QCOMPARE(sw->isChecked(), !startOn);
        QTRY_COMPARE(sw->isChecked(), startOn);
        // The revert's own toggle restarts the timer, which then finds nothing to do.
        QTRY_VERIFY(revert.hadTurn());
        QCOMPARE(sw->isChecked(), startOn);
        // The write count expected by the data row.
        QCOMPARE(menu->writes, writes);
        // The revert timer's tag ends at 0.
        QCOMPARE(tagOf(m_window->findChild<QTimer*>(u"T_Check_Box"_s)), 0);
    }

    // The real entry: a failed registration (no program file) is turned back
    // with one removal attempt, and every step is logged.
    void explorerSwitchRevertsWithTheRealEntry() {
        // The program path points at a file that does not exist, so the real registration fails.
        fixture::useSystem(u"qarn"_s, m_home->path(u"missing/qarn"_s));
        writeIni(u"[Settings]\nShow_Log=On\n"_s);
        start();
        showTab(1);
        SwitchButton* sw = switchNamed(u"scGPS_Pop_Menu"_s);
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(8, sw->height() / 2));
        QTRY_VERIFY(!sw->isChecked());
        // The failed registration, then the two failed removal steps, command first, are each
        // logged.
        QVERIFY(logged(u"Registry: No file: "_s + m_home->path(u"missing/qarn"_s)));
        QVERIFY(logged(u"Error deleting key: command"_s));
        QVERIFY(logged(u"Error deleting key: QARN"_s));
        QVERIFY(!Is_Shell_Verb_Registered(u"QARN"_s));
    }

    // Both windows get the stays-on-top hint; changing window flags hides a Qt widget, so both are
    // checked to be visible again.
    void onTop() {
        writeIni(u"[Settings]\nShow_Log=On\n"_s);
        start();
        switchNamed(u"scGPS_On_Top"_s)->setChecked(true);
        QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(F_Log->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(m_window->isVisible() && F_Log->isVisible());
        // The log text is "on" when switching on and "Off" when switching off, case as shown.
        QVERIFY(logged(u"scGPS_On_Top: on"_s));
        switchNamed(u"scGPS_On_Top"_s)->setChecked(false);
        QVERIFY(!(F_Log->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(logged(u"scGPS_On_Top: Off"_s));
        QCOMPARE(Settings.s_Form_On_Top, u"Off"_s);
    }

    // Another user sees no Glue switch, yet its setting still glues and is saved.
    void glueHiddenForOtherUsers() {
        // A user other than qarn.
        fixture::useSystem(u"someone"_s, m_home->path(u"qarn"_s));
        writeIni(u"[Settings]\nGlue=On\n"_s);
        start();
        QVERIFY(!switchNamed(u"scGPS_Glue"_s)->isVisibleTo(m_window.get()));
        QVERIFY(!child(m_window.get(), u"scL_Show_Library"_s)->isVisibleTo(m_window.get()));
        // The hidden switch still reads its saved value, and closing saves On again.
        QVERIFY(switchNamed(u"scGPS_Glue"_s)->isChecked());
        fixture::closeWindow(m_window);
        QCOMPARE(iniValue(m_ini, u"Glue"_s), u"On"_s);
    }
};

// Creates the application and runs each private slot in order, with init and cleanup around every
// test; the moc include is needed for Q_OBJECT in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
