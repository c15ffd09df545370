// The window's action list, its keys and hints, the player list with the
// number pad's two faces, the text panel and the state display, without a
// player on the other end (entries without an address send nothing).

#include "action_table.h"
#include "control_pad.h"
#include "log_window.h"
#include "monitor_power.h"
#include "pad_button.h"
#include "page_control.h"
#include "player_list.h"
#include "seek_bar.h"
#include "settings_tab.h"
#include "state_view.h"
#include "status_panels.h"
#include "switch_button.h"
#include "tag.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>

using namespace Qt::StringLiterals;
using fixture::child;

namespace {

// Counts each switch-off through a counter owned by the test and reports the configured way at
// once, inside the call. An empty way plays the case where nothing could switch the display off.
class FakeMonitorPower final : public platform::MonitorPower {
public:
    // calls must outlive this object. cleanup() clears the monitor power after the window has
    // closed.
    FakeMonitorPower(int* calls, QString way) : m_calls(calls), m_way(std::move(way)) {}
    void switchOff(Report report) override {
        ++*m_calls;
        report(m_way);
    }

private:
    int* m_calls;
    QString m_way;
};

}  // namespace

class TestActions : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::unique_ptr<TF_Main_Control> m_window;
    // Path of the settings file that placeProgram lays out in the temporary home.
    QString m_ini;

    // The given text replaces the whole settings file, so a test starts with exactly the sections
    // it writes. It is empty by default.
    void start(const QString& ini = {}) {
        fixture::writeFile(m_ini, ini.toUtf8());
        m_window = fixture::startWindow(m_ini);
    }
    QAction* action(const QString& name) const { return m_window->action(name); }
    PadButton* button(const QString& name) const { return child<PadButton>(m_window.get(), name); }
    ControlPad* pad() const { return m_window->pad(); }
    // The pad buttons are named scB_N_0 to scB_N_9, and k % 10 maps k = 10 to button 0. So k runs
    // 1 to 10 in the pad's order, with 0 last.
    QString padCaption(int k) const { return button(u"scB_N_"_s + QString::number(k % 10))->text(); }
    bool padBold(int k) const { return button(u"scB_N_"_s + QString::number(k % 10))->font().bold(); }
    StatusPanels* statusBar() const { return child<StatusPanels>(m_window.get(), u"scStatusBar"_s); }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        m_ini = fixture::placeProgram(*m_home, u"someone"_s);
    }
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        // The monitor power installed by screenOff must not carry over into later tests.
        platform::setMonitorPower(nullptr);
        m_home.reset();
    }

    void actionList() {
        start();
        const QList<QAction*> actions = m_window->actions();
        // The window exposes 82 actions, in the same order and with the same names as
        // Action_Rows().
        QCOMPARE(actions.size(), 82);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), QString::fromUtf16(Action_Rows()[i].name));
            const bool textAction = i == 62 || i == 63;  // A_Enter_Text, A_Esc_Text
            // The two text actions start disabled; they are only used while the text panel is open
            // (see textPanel).
            QCOMPARE(actions[i]->isEnabled(), !textAction);
        }
        QCOMPARE(action(u"A_Vol_100"_s)->shortcut(), QKeySequence(u"Alt+0"_s));
        QCOMPARE(action(u"A_Rew"_s)->shortcut(), QKeySequence(u"Shift+PgUp"_s));
        QCOMPARE(action(u"A_Status"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+S"_s));
        // Enter answers to both the main Return key and the keypad Enter.
        QCOMPARE(action(u"A_Enter"_s)->shortcuts(),
                 QList<QKeySequence>({QKeySequence(Qt::Key_Return), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)}));
        QCOMPARE(action(u"A_P3"_s)->property("HelpContext").toInt(), 2);
        QCOMPARE(action(u"A_Minus_10"_s)->property("Tag").toInt(), -10);
        QCOMPARE(action(u"A_Eject"_s)->property("HelpKeyword").toString(), u"EF10BF00"_s);
        QCOMPARE(action(u"A_Status"_s)->property("HelpKeyword").toString(), u"cmd=status"_s);

        // Buttons keep their own hint; the others take the action's.
        QCOMPARE(button(u"scB_Slow"_s)->toolTip(), u"Slow"_s);
        QCOMPARE(button(u"scB_Eject"_s)->toolTip(), u"Eject"_s);
        QCOMPARE(button(u"scB_Play"_s)->statusTip(), u"P"_s);
        QCOMPARE(button(u"scGPB_Text_Cancel"_s)->text(), u"Cancel"_s);
        // Ok stays disabled until the text panel is in use.
        QVERIFY(!button(u"scGPB_Text_Ok"_s)->isEnabled());
    }

    // The media keys and the plus and minus keys come when the window is
    // first shown, each a bare key.
    void shortcutsAddedAtShow() {
        // The window is built by hand and not shown yet, so its actions can be checked before the
        // first show.
        fixture::writeFile(m_ini, {});
        Load_Settings(std::make_unique<TWinRestorer>(m_ini, kWhatSave));
        m_window = std::make_unique<TF_Main_Control>();
        // Before the first show, no volume key is bound yet.
        QVERIFY(action(u"A_V_Up"_s)->shortcuts().isEmpty());
        m_window->show();
        // Plus takes both '=' and '+'. The keypad's plus and minus go to separate number actions,
        // not to the plain volume actions.
        const QList<std::pair<QString, QList<QKeySequence>>> expected{
            {u"A_V_Up"_s, {QKeySequence(Qt::Key_VolumeUp)}},
            {u"A_V_Down"_s, {QKeySequence(Qt::Key_VolumeDown)}},
            {u"A_Mute"_s, {QKeySequence(Qt::Key_VolumeMute)}},
            {u"A_V_MINUS"_s, {QKeySequence(Qt::Key_Minus)}},
            {u"A_V_PLUS"_s, {QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_Plus)}},
            {u"A_Number_V_Up"_s, {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)}},
            {u"A_Number_V_Down"_s, {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)}},
        };
        for (const auto& [name, keys] : expected) {
            QCOMPARE(action(name)->shortcuts(), keys);
        }
        // Showing again adds nothing.
        m_window->hide();
        m_window->show();
        // A second show leaves the count at two, so the keys are added only once.
        QCOMPARE(action(u"A_V_PLUS"_s)->shortcuts().size(), 2);
    }

    // Hint_Text turns a "Key."-prefixed hint into a short name and leaves any other text alone.
    // When the hint contains a '|', everything after the first bar is used, so "a|b|c" gives
    // "b|c". The prefix match is case-sensitive.
    void hintText_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shown");
        QTest::newRow("media key") << u"Key.MediaPlay"_s << u"Play"_s;
        QTest::newRow("power") << u"Key.PowerOn.Poweroff"_s << u"Power"_s;
        QTest::newRow("user key") << u"Key.UserDefine_A"_s << u"A"_s;
        QTest::newRow("number") << u"Key.Number_5"_s << u"5"_s;
        QTest::newRow("unchanged") << u"Ctrl+PgUp"_s << u"Ctrl+PgUp"_s;
        QTest::newRow("long part") << u"Short|Key.MediaStop"_s << u"Stop"_s;
        QTest::newRow("two bars") << u"a|b|c"_s << u"b|c"_s;
        QTest::newRow("case counts") << u"key.media"_s << u"key.media"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void hintText() {
        QFETCH(QString, hint);
        QFETCH(QString, shown);
        QCOMPARE(Hint_Text(hint), shown);
    }

    // The hint of the control under the mouse shows in the middle panel.
    void hintInTheStatusBar() {
        start();
        // Hover events only reach a widget that is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        PadButton* play = button(u"scB_Play"_s);
        QTest::mouseMove(play);
        // The status bar is updated through the event loop, hence the QTRY wait.
        QTRY_COMPARE(statusBar()->panelText(1), u"P"_s);
        QTest::mouseMove(button(u"scB_Rew"_s));
        QTRY_COMPARE(statusBar()->panelText(1), u"Shift+PgUp"_s);
        // The left panel keeps its own text: with no player set, that it is missing.
        QCOMPARE(statusBar()->panelText(0), StateView::noPlayerText());
    }

    // The 34 keyboard-bound actions follow the window's focus; their pad
    // buttons show it.
    void keyboardActionsFollowTheFocus() {
        start();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // A second top-level window that is activated takes the focus away from the main window.
        // It is destroyed when the test returns.
        QWidget other;
        other.show();
        other.activateWindow();
        // Activation changes arrive asynchronously, so the test waits for the first action to turn
        // off before checking the rest.
        QTRY_VERIFY(!action(u"A_Play"_s)->isEnabled());
        for (const char16_t* name : Keyboard_Actions()) {
            QVERIFY2(!action(QString::fromUtf16(name))->isEnabled(), qPrintable(QString::fromUtf16(name)));
        }
        QVERIFY(!button(u"scB_Play"_s)->isEnabled());
        QVERIFY(!button(u"scGPB_Text_Edit"_s)->isEnabled());
        // While the main window is inactive, the two text actions are on.
        QVERIFY(action(u"A_Enter_Text"_s)->isEnabled() && action(u"A_Esc_Text"_s)->isEnabled());
        // The function keys and the combinations stay.
        QVERIFY(action(u"A_Record"_s)->isEnabled());
        QVERIFY(action(u"A_Eject"_s)->isEnabled());
        QVERIFY(action(u"A_P1"_s)->isEnabled());
        QVERIFY(button(u"scB_Power"_s)->isEnabled());

        // Once the main window is active again, the keyboard actions come back and the text
        // actions go off again.
        m_window->activateWindow();
        QTRY_VERIFY(action(u"A_Play"_s)->isEnabled());
        QVERIFY(button(u"scB_Play"_s)->isEnabled());
        QVERIFY(!action(u"A_Enter_Text"_s)->isEnabled());
    }

    void playerList() {
        // Two entries in the file, plus an active player that is not among them.
        start(u"[Players]\nPlayers=Zidoo Z9X [127.0.9.3:9529]|Dune HD [127.0.9.2]\nActive_Player=Gone [127.0.9.99]\n"_s);
        auto* players = child<QComboBox>(m_window.get(), u"scCB_Player"_s);
        // An unknown active player gives way to the first entry.
        QCOMPARE(Settings.s_ActivePlayer, u"Dune HD [127.0.9.2]"_s);
        QCOMPARE(Settings.n_TypePlayer, 0);

        // Add_Player adds the current active player. A name that differs only in case and address
        // is a new entry, while the exact same name is not added twice.
        Settings.s_ActivePlayer = u"dune HD [127.0.9.9]"_s;
        m_window->players()->Add_Player();
        Settings.s_ActivePlayer = u"Dune HD [127.0.9.2]"_s;
        m_window->players()->Add_Player();
        QStringList items;
        for (int i = 0; i < players->count(); ++i) {
            items << players->itemText(i);
        }
        // The order ignores case: "Dune" and "dune" come before "Zidoo".
        QCOMPARE(items,
                 QStringList({u"Dune HD [127.0.9.2]"_s, u"dune HD [127.0.9.9]"_s, u"Zidoo Z9X [127.0.9.3:9529]"_s}));

        // A pick by the user makes the entry active, and saves it at once.
        players->setCurrentIndex(2);
        Q_EMIT players->activated(2);
        QCOMPARE(Settings.s_ActivePlayer, u"Zidoo Z9X [127.0.9.3:9529]"_s);
        // The type follows the name's family: 0 for the first family, 1 for the family picked
        // here.
        QCOMPARE(Settings.n_TypePlayer, 1);
        QCOMPARE(m_window->windowTitle(), u"QARN VIXU [Zidoo Z9X [127.0.9.3:9529]]"_s);
        QVERIFY(fixture::readFile(m_ini).contains(u"Active_Player=Zidoo Z9X [127.0.9.3:9529]"_s));

        // Beyond the list: nothing changes, the settings are still saved.
        QFile::remove(m_ini);
        m_window->players()->Change_Players(7);
        QCOMPARE(Settings.s_ActivePlayer, u"Zidoo Z9X [127.0.9.3:9529]"_s);
        QVERIFY(fixture::readFile(m_ini).contains(u"Active_Player=Zidoo Z9X [127.0.9.3:9529]"_s));
    }

    // A change of player forgets who the player was, and what it played,
    // before the new one answers.
    void changeOfPlayerClearsTheIdentity() {
        start(u"[Players]\nPlayers=Dune A [127.0.9.2]|Dune B [127.0.9.3]\nActive_Player=Dune A [127.0.9.2]\n"_s);
        Main_Settings.s_Model = u"Pro"_s;
        Main_Settings.s_Firmware = u"1.0"_s;
        Main_Settings.s_Product_Id = u"x"_s;
        Main_Settings.n_Protocol_Version = 6;
        Main_Settings.s_Title = u"Film"_s;
        // Moving to the other entry clears model, firmware, product id, protocol and title at
        // once.
        m_window->players()->Change_Players(1);
        QVERIFY(Main_Settings.s_Model.isEmpty() && Main_Settings.s_Firmware.isEmpty());
        QVERIFY(Main_Settings.s_Product_Id.isEmpty());
        QCOMPARE(Main_Settings.n_Protocol_Version, 0);
        QCOMPARE(Main_Settings.s_Title, QString());
        QCOMPARE(Main_Settings.n_Interval_Refresh, 1000U);  // applied with the answer, not before
    }

    void familyControls() {
        start(
            u"[Players]\nPlayers=Dune HD [127.0.9.2]|Zappiti [127.0.9.4:8080]|Zidoo Z9X [127.0.9.3:9529]\n"
            "Active_Player=Dune HD [127.0.9.2]\n"_s);
        auto* volume = child<QSlider>(m_window.get(), u"scTB_Volume"_s);
        QVERIFY(action(u"A_Edit_Text"_s)->isEnabled() && volume->isEnabled());
        m_window->players()->Change_Players(2);  // Zidoo
        QVERIFY(!action(u"A_Edit_Text"_s)->isEnabled() && !volume->isEnabled());
        // The third family leaves both controls as the previous player left them, here disabled.
        m_window->players()->Change_Players(1);  // Zappiti keeps what was
        QVERIFY(!action(u"A_Edit_Text"_s)->isEnabled() && !volume->isEnabled());
        m_window->players()->Change_Players(0);
        QVERIFY(action(u"A_Edit_Text"_s)->isEnabled() && volume->isEnabled());
    }

    void numberPadFaces() {
        start(
            u"[Players]\nPlayers=Zidoo Z9X [127.0.9.3:9529]|Zappiti [127.0.9.4:8080]|Dune HD [127.0.9.2]\n"
            "Active_Player=Zappiti [127.0.9.4:8080]\n"_s);
        auto* modeSwitch = button(u"scGPB_Switch"_s);
        // The switch is labelled with the face it switches to, so "Players" shows while the pad
        // shows digits.
        QCOMPARE(modeSwitch->text(), u"Players"_s);
        QCOMPARE(padCaption(1), u"1 .:/"_s);

        QTest::mouseClick(modeSwitch, Qt::LeftButton);
        QCOMPARE(modeSwitch->text(), u"Numbers"_s);
        QCOMPARE(Settings.s_Show_Number, u"On"_s);
        // In player mode each button shows an entry's name in list order. The active entry is
        // bracketed and bold.
        QCOMPARE(padCaption(1), u"Dune HD"_s);
        QCOMPARE(padCaption(2), u"[Zappiti]"_s);
        QVERIFY(padBold(2) && !padBold(1));
        QCOMPARE(padCaption(3), u"Zidoo Z9X"_s);
        // Only three entries exist, so buttons 4 to 10 are blank.
        for (int k = 4; k <= 10; ++k) {
            QCOMPARE(padCaption(k), QString());
        }
        // The third button picks the third entry.
        QTest::mouseClick(button(u"scB_N_3"_s), Qt::LeftButton);
        QCOMPARE(Settings.s_ActivePlayer, u"Zidoo Z9X [127.0.9.3:9529]"_s);
        QCOMPARE(padCaption(3), u"[Zidoo Z9X]"_s);
        QCOMPARE(padCaption(2), u"Zappiti"_s);
        // An empty slot selects nothing.
        QTest::mouseClick(button(u"scB_N_5"_s), Qt::LeftButton);
        QCOMPARE(Settings.s_ActivePlayer, u"Zidoo Z9X [127.0.9.3:9529]"_s);

        QTest::mouseClick(modeSwitch, Qt::LeftButton);
        QCOMPARE(padCaption(1), u"1 .:/"_s);
        // The tenth button (scB_N_0) shows "0 _".
        QCOMPARE(padCaption(10), u"0 _"_s);
        // Going back to digits removes the bold from the active entry's button.
        QVERIFY(!padBold(3));
        QCOMPARE(Settings.s_Show_Number, u"Off"_s);
    }

    // While the active player is empty, the empty slots are the active one.
    void emptyActivePlayerInPlayerMode() {
        // Show_Number=On starts the pad in player mode. Active_Player= sets an empty active
        // player.
        start(u"[Players]\nPlayers=Dune HD [127.0.9.2]\nActive_Player=\n[Settings]\nShow_Number=On\n"_s);
        QCOMPARE(Settings.s_ActivePlayer, QString());
        QCOMPARE(padCaption(1), u"Dune HD"_s);
        // An empty active name makes every blank slot match it, so slot 2 shows "[]" in bold.
        QCOMPARE(padCaption(2), u"[]"_s);
        QVERIFY(padBold(2));
    }

    void textPanel() {
        // The window is made tall enough for the number pad's row to fit.
        start(u"[F_Main_Control]\nHeight=900\n"_s);  // tall enough for the number pad's row
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QWidget* panel = child(m_window.get(), u"scP_Edit_Text"_s);
        auto* edit = child<QLineEdit>(m_window.get(), u"scGPE_Text"_s);
        Main_Settings.s_Text = u"Grüße"_s;
        // Mode 1 opens the panel. It hides the number pad and the mode switch, copies s_Text into
        // the field, moves the focus there and sets a 30 s poll.
        m_window->stateView()->Set_Text_Mode(1);
        // Showing the panel and moving the focus go through the event loop, hence the QTRY waits.
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(!pad()->scGP_Key_Number->isVisible() && !button(u"scGPB_Switch"_s)->isVisible());
        QCOMPARE(edit->text(), u"Grüße"_s);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(Main_Settings.n_Interval_Refresh, 30000U);
        QVERIFY(!action(u"A_Edit_Text"_s)->isEnabled() && !action(u"A_Play"_s)->isEnabled());
        QVERIFY(action(u"A_Enter_Text"_s)->isEnabled());

        // Esc in the field closes it, sending nothing.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(pad()->scGP_Key_Number->isVisible());
        QCOMPARE(edit->text(), QString());
        // Closing the panel sets the poll back to 2 s and restores the pad's keys.
        QCOMPARE(Main_Settings.n_Interval_Refresh, 2000U);
        QVERIFY(action(u"A_Play"_s)->isEnabled() && !action(u"A_Enter_Text"_s)->isEnabled());

        // Closing a closed panel still switches the keys on and sets 2 s.
        m_window->stateView()->Set_Text_Mode(1);
        // With no pending delay, closing an already closed panel still sets 2 s.
        Main_Settings.n_Key_Press = 0;
        m_window->stateView()->Set_Text_Mode(0);
        m_window->stateView()->Set_Text_Mode(0);
        QCOMPARE(Main_Settings.n_Interval_Refresh, 2000U);
        // Any other mode only applies a pending delay.
        Main_Settings.n_Key_Press = 6;
        // The pending delay is in seconds: 6 becomes 6000 ms. Mode 5 neither opens nor closes the
        // panel.
        m_window->stateView()->Set_Text_Mode(5);
        QCOMPARE(Main_Settings.n_Interval_Refresh, 6000U);
        QVERIFY(!panel->isVisible());
    }

    // Coming back to the window while the panel is open keeps the panel's
    // keys: Ok and Cancel stay usable, the pad's keys stay off, and Esc
    // closes the panel without reaching the player as Return.
    void reactivatedWithThePanelOpen() {
        start();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QWidget* panel = child(m_window.get(), u"scP_Edit_Text"_s);
        m_window->stateView()->Set_Text_Mode(1);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!m_window->isActiveWindow());
        m_window->activateWindow();
        QTRY_VERIFY(m_window->isActiveWindow());
        QVERIFY(!panel->isHidden());
        QVERIFY(action(u"A_Enter_Text"_s)->isEnabled() && action(u"A_Esc_Text"_s)->isEnabled());
        QVERIFY(button(u"scGPB_Text_Ok"_s)->isEnabled() && button(u"scGPB_Text_Cancel"_s)->isEnabled());
        QVERIFY(!action(u"A_Edit_Text"_s)->isEnabled() && !action(u"A_Return"_s)->isEnabled());
        // A_Return is off at this point, so any trigger of it would show the Esc reaching the
        // player as Return.
        QSignalSpy returns(action(u"A_Return"_s), &QAction::triggered);
        pad()->scGPE_Text->setFocus();
        QTRY_VERIFY(pad()->scGPE_Text->hasFocus());
        // Esc is sent to whatever widget holds the focus, which is the text field set just above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(panel->isHidden());
        QCOMPARE(returns.count(), 0);
    }

    // While the log window has the focus, the function keys and the Ctrl,
    // Alt and Shift combinations still run their actions; the plain keys of
    // the keyboard-bound actions do not.
    void keysWhileTheLogWindowHasTheFocus_data() {
        // Key and modifiers are stored as ints and turned back into Qt types when the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("runs");
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << u"A_Record"_s << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << 0 << u"A_Eject"_s << true;
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << u"A_Home"_s << true;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << u"A_Prev"_s << true;
        QTest::newRow("Shift+PgDn") << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << u"A_Fwd"_s << true;
        QTest::newRow("Alt+5") << int(Qt::Key_5) << int(Qt::AltModifier) << u"A_Vol_50"_s << true;
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << u"A_Black_Screen"_s << true;
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << int(Qt::ControlModifier) << u"A_P2"_s << true;
        QTest::newRow("P") << int(Qt::Key_P) << 0 << u"A_Play"_s << false;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << u"A_Up"_s << false;
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << u"A_Edit_Text"_s << false;
        QTest::newRow("5") << int(Qt::Key_5) << 0 << u"A_5"_s << false;
    }
    void keysWhileTheLogWindowHasTheFocus() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, name);
        QFETCH(bool, runs);
        // Show_Log=On makes the log window exist as F_Log.
        start(u"[Settings]\nShow_Log=On\n[Players]\nPlayers=Dune A|Dune B\nActive_Player=Dune A\n"_s);
        QVERIFY(F_Log != nullptr);
        F_Log->activateWindow();
        QTRY_VERIFY(F_Log->isActiveWindow());
        // Waiting for A_Play to turn off shows that the main window has really lost the focus.
        QTRY_VERIFY(!action(u"A_Play"_s)->isEnabled());
        QSignalSpy triggered(action(name), &QAction::triggered);
        // The log window may have no focused child, and then the key goes to the window itself.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : F_Log;
        QVERIFY(target->window() == F_Log);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(triggered.count(), runs ? 1 : 0);
    }

    // The same delay again keeps the running period; another one starts a
    // new full period.
    void pollDelay() {
        // n_Key_Press is a delay in seconds. Set_Timer_Refresh uses it up, resets it to 0 and sets
        // the poll interval to that many thousand milliseconds.
        start();
        QTimer* poll = m_window->findChild<QTimer*>(u"T_Refresh"_s);
        Main_Settings.n_Key_Press = 4;
        m_window->stateView()->Set_Timer_Refresh();
        // Long enough that a restarted period (4 s, give or take the 5 % of a
        // coarse timer) cannot be taken for the running one.
        QTest::qWait(1000);
        const int remaining = poll->remainingTime();
        // After about 1 s of a 4 s period, at most about 3 s should remain, plus room for timer
        // slack.
        QVERIFY(remaining <= 3300);
        Main_Settings.n_Key_Press = 4;
        m_window->stateView()->Set_Timer_Refresh();
        // The same delay again does not restart the period, so the remaining time can only have
        // gone down.
        QVERIFY(poll->remainingTime() <= remaining);
        QCOMPARE(Main_Settings.n_Key_Press, 0);
        // No pending delay: nothing changes.
        m_window->stateView()->Set_Timer_Refresh();
        // With n_Key_Press at 0, the interval stays at the 4000 ms set earlier.
        QCOMPARE(Main_Settings.n_Interval_Refresh, 4000U);
        Main_Settings.n_Key_Press = 6;
        m_window->stateView()->Set_Timer_Refresh();
        // A different delay restarts the period, so more than the old 4 s remains.
        QVERIFY(poll->remainingTime() > 4000);
        QCOMPARE(Main_Settings.n_Interval_Refresh, 6000U);
        // A stopped poll starts again with the next delay.
        poll->stop();
        Main_Settings.n_Key_Press = 6;
        m_window->stateView()->Set_Timer_Refresh();
        // Even a delay equal to the current one restarts a poll that had been stopped.
        QVERIFY(poll->isActive());
    }

    // Family 0 gives position and duration in seconds, family 1 in milliseconds. The bar's value
    // is the position as a percentage of the duration. For example 30 of 120 s gives "00:30 of
    // 02:00" and 25. A zero duration gives an empty text and 0. A position past the end caps the
    // value at 100, while the text still shows the real times. Family 2 leaves a non-empty text as
    // it was, except at 0 %.
    void trackDisplay_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("Dune") << 0 << 30 << 120 << u"00:30 of 02:00"_s << 25;
        QTest::newRow("Dune, no duration") << 0 << 30 << 0 << QString() << 0;
        // Both 1.5 s and 2.5 s show as 00:02, so halves are not always rounded up.
        QTest::newRow("Zidoo 1.5 s rounds to 2") << 1 << 1500 << 100000 << u"00:02 of 01:40"_s << 2;
        QTest::newRow("Zidoo 2.5 s rounds to 2") << 1 << 2500 << 100000 << u"00:02 of 01:40"_s << 2;
        QTest::newRow("Zappiti keeps the text") << 2 << 30 << 60 << u"before"_s << 50;
        QTest::newRow("Zappiti at 0 %") << 2 << 0 << 60 << QString() << 0;
        QTest::newRow("beyond the end") << 0 << 300 << 120 << u"05:00 of 02:00"_s << 100;
    }
    void trackDisplay() {
        QFETCH(int, family);
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(QString, text);
        QFETCH(int, value);
        start();
        SeekBar* track = pad()->scGPPB_Track;
        track->setText(u"before"_s);
        Settings.n_TypePlayer = family;
        Main_Settings.n_PosCurr = position;
        Main_Settings.n_PosMaxVal = duration;
        m_window->stateView()->Set_Track();
        QCOMPARE(track->text(), text);
        QCOMPARE(track->value(), value);

        // A bar that was just clicked skips exactly one update.
        track->setTag(1);
        track->setPosition(77);
        m_window->stateView()->Set_Track();
        QCOMPARE(track->value(), 77);
        QCOMPARE(track->tag(), 0);
        m_window->stateView()->Set_Track();
        QCOMPARE(track->value(), value);
    }

    void statusBarDisplay() {
        start();
        StatusPanels* bar = statusBar();
        T_Main_Settings& state = Main_Settings;
        // In the "file_playback" state, the left panel shows the title and the right panel the
        // playback state.
        state.s_Player_State = u"file_playback"_s;
        state.s_Title = u"Film"_s;
        state.s_Playback_State = u"playing"_s;
        m_window->stateView()->Set_Status_Bar();
        QCOMPARE(bar->panelText(0), u"Film"_s);
        QCOMPARE(bar->panelText(2), u"playing"_s);
        // Another state leaves the panel as it was; blanks are no error.
        state.s_Player_State = u"standby"_s;
        state.s_Title = u"Other"_s;
        // An error made only of spaces counts as no error.
        state.s_Error_Description = u"   "_s;
        m_window->stateView()->Set_Status_Bar();
        QCOMPARE(bar->panelText(0), u"Film"_s);
        state.s_Error_Description = u" text not available"_s;
        m_window->stateView()->Set_Status_Bar();
        // A real error replaces the left panel's text, leading space included.
        QCOMPARE(bar->panelText(0), u" text not available"_s);
        state.s_Error_Description.clear();
        state.s_Player_State = u"navigator"_s;
        m_window->stateView()->Set_Status_Bar();
        // The "navigator" state empties the left panel.
        QCOMPARE(bar->panelText(0), QString());
    }

    void volumeDisplay() {
        start();
        auto* volume = child<QSlider>(m_window.get(), u"scTB_Volume"_s);
        auto* holdOff = m_window->findChild<QTimer*>(u"T_Volume_Off"_s);
        // A volume of 140 is clamped to 100, both on the slider and in n_Track_Pos_Volume. The
        // mute button shows image 11 when muted and 29 when not.
        Main_Settings.n_Pos_Volume = 140;
        Main_Settings.n_Volume_Mute = 1;
        m_window->stateView()->Set_Volume();
        QCOMPARE(volume->value(), 100);
        QCOMPARE(Main_Settings.n_Track_Pos_Volume, 100);
        QCOMPARE(button(u"scB_Mute"_s)->property("ImageIndex").toInt(), 11);
        // Held by the user: the answer restarts the hold instead.
        setTag(volume, 1);
        volume->setValue(20);
        Main_Settings.n_Pos_Volume = 60;
        Main_Settings.n_Volume_Mute = 0;
        m_window->stateView()->Set_Volume();
        QCOMPARE(volume->value(), 20);
        QVERIFY(holdOff->isActive());
        QCOMPARE(button(u"scB_Mute"_s)->property("ImageIndex").toInt(), 29);
        // The hold ends when the timer clears the tag, and after that the next answer moves the
        // slider.
        QTRY_COMPARE(tagOf(volume), 0);
        m_window->stateView()->Set_Volume();
        QCOMPARE(volume->value(), 60);
    }

    // The display is switched off through the platform; the log names the
    // log window as the target and then the way that acted, or that none could.
    void screenOff_data() {
        // Each row gives the way the fake reports (empty when none could) and the log line
        // expected for it.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("reported");
        QTest::newRow("acted") << u"xset"_s << u"Screen_on_off: switched off by xset"_s;
        QTest::newRow("none could") << QString()
                                    << u"Screen_on_off: no way to switch the display off on this desktop"_s;
    }
    void screenOff() {
        QFETCH(QString, way);
        QFETCH(QString, reported);
        int calls = 0;
        // The monitor power is installed before start(), so the window uses it from the first
        // click.
        platform::setMonitorPower(std::make_unique<FakeMonitorPower>(&calls, way));
        start(u"[Settings]\nShow_Log=On\n"_s);
        QVERIFY(F_Log != nullptr);
        QTest::mouseClick(m_window->settingsTab()->scGPB_Screen_on_off, Qt::LeftButton);
        QCOMPARE(calls, 1);
        // The first log line names the log window by its native window id.
        const QString expected = u"Screen_on_off: ["_s + QString::number(quintptr(F_Log->winId())) + u']';
        const QString log = F_Log->logText();
        QVERIFY(log.contains(expected));
        // The newest line is on top.
        QVERIFY2(log.contains(reported) && log.indexOf(reported) < log.indexOf(expected), qPrintable(log));
    }
};

QTEST_MAIN(TestActions)
#include "tst_actions.moc"
