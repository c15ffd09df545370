// The state view on its own: the parts it refreshes are made without a main
// window, the answers' state is set by hand, and each test reads what the view
// left on the controls.

#include "control_pad.h"
#include "log_window.h"
#include "main_settings.h"
#include "pad_button.h"
#include "pad_commands.h"
#include "page_control.h"
#include "player_entry.h"
#include "seek_bar.h"
#include "settings.h"
#include "state_poll.h"
#include "state_view.h"
#include "status_panels.h"
#include "status_push.h"
#include "switch_button.h"
#include "volume_control.h"
#include "window_fixture.h"
#include "window_images.h"
#include "window_layout.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QSlider>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

TWindowTimings viewTimings() {
    TWindowTimings timings;
    timings.pollSecondMs = 10;
    timings.responceMs = 20;
    return timings;
}

// The parts a state view refreshes, on a bare main window that is never shown.
struct ViewParts {
    QMainWindow host;
    ControlPad* pad = new ControlPad(&host);
    StatusPanels* statusBar = new StatusPanels(u"scStatusBar"_s, &host);
    PageControl* tabs = new PageControl(u"scGPPC_Main"_s, IL_PC(), &host);
    SwitchButton* showLog = new SwitchButton(&host);
    PadCommands* commands = new PadCommands(&host, pad, &host);
    VolumeControl* volume = new VolumeControl(
        pad->scTB_Volume, pad->button(u"scB_Mute"_s), [](int) {}, &host);
    StatePoll* poll = new StatePoll(
        tabs, []() {}, &host);
    WindowLayout* layout = new WindowLayout(&host, pad, statusBar, showLog, &host);
    TStatusPush* push = new TStatusPush(&host);
    StateView* view = new StateView(pad, commands, layout, poll, volume, statusBar, push, &host);

    ViewParts() {
        host.setObjectName(u"F_Main_Control"_s);
        tabs->addPage(new QWidget, u"Control"_s, 0);
        for (int i = 0; i < 3; ++i) {
            statusBar->addPanel(100, Qt::AlignLeft);
        }
    }
    QTimer* pollTimer() const { return host.findChild<QTimer*>(u"T_Refresh"_s); }
};

}  // namespace

class TestStateView : public QObject {
    Q_OBJECT

    std::optional<fixture::ScopedWindowTimings> m_timings;

private Q_SLOTS:
    void init() {
        m_timings.emplace(viewTimings());
        Main_Settings = T_Main_Settings();
        Settings = TSettings();
    }
    void cleanup() { m_timings.reset(); }

    // The seek bar and its time text follow the position, in the player
    // family's unit; a bar the user has just clicked skips one update.
    void track_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");

        QTest::newRow("Dune counts seconds") << int(pfDune) << 60 << 240 << 0 << u"01:00 of 04:00"_s << 25;
        // 62.5 s rounds to even: 62, not 63.
        QTest::newRow("Zidoo counts milliseconds") << int(pfZidoo) << 62500 << 125000 << 0 << u"01:02 of 02:05"_s << 50;
        QTest::newRow("nothing known clears the text") << int(pfDune) << -1 << -1 << 0 << QString() << 0;
        QTest::newRow("at the start the text goes") << int(pfZidoo) << 0 << 125000 << 0 << QString() << 0;
        QTest::newRow("Zappiti moves the bar only") << int(pfZappiti) << 30 << 60 << 0 << u"old"_s << 50;
        QTest::newRow("a click skips one update") << int(pfDune) << 60 << 240 << 1 << u"old"_s << 10;
    }
    void track() {
        QFETCH(int, family);
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(int, clicked);
        QFETCH(QString, text);
        QFETCH(int, percent);
        ViewParts parts;
        SeekBar* bar = parts.pad->scGPPB_Track;
        bar->setText(u"old"_s);
        bar->setPosition(10);
        bar->setTag(clicked);
        Settings.n_TypePlayer = family;
        Main_Settings.n_PosCurr = position;
        Main_Settings.n_PosMaxVal = duration;

        parts.view->Set_Track();
        QCOMPARE(bar->text(), text);
        QCOMPARE(bar->value(), percent);
        QCOMPARE(bar->tag(), 0);
        // The skipped update is the only one.
        if (clicked != 0) {
            parts.view->Set_Track();
            QCOMPARE(bar->value(), 25);
        }
    }

    // The status bar: the title while a file plays, nothing on the
    // navigator, an error over both; the playback state beside them.
    void statusBar_data() {
        QTest::addColumn<QString>("playerState");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("playback");
        QTest::addColumn<QString>("first");

        QTest::newRow("navigator") << u"navigator"_s << QString() << u"stopped"_s << QString();
        QTest::newRow("file playback") << u"file_playback"_s << QString() << u"playing"_s << u"Film"_s;
        QTest::newRow("an error wins") << u"file_playback"_s << u"No disc"_s << u"paused"_s << u"No disc"_s;
        QTest::newRow("a blank error is none") << u"file_playback"_s << u"  "_s << u"playing"_s << u"Film"_s;
        QTest::newRow("another state keeps the panel") << u"black_screen"_s << QString() << QString() << u"old"_s;
    }
    void statusBar() {
        QFETCH(QString, playerState);
        QFETCH(QString, error);
        QFETCH(QString, playback);
        QFETCH(QString, first);
        ViewParts parts;
        parts.statusBar->setPanelText(0, u"old"_s);
        parts.statusBar->setPanelText(2, u"old"_s);
        Main_Settings.s_Player_State = playerState;
        Main_Settings.s_Title = u"Film"_s;
        Main_Settings.s_Error_Description = error;
        Main_Settings.s_Playback_State = playback;

        parts.view->Set_Status_Bar();
        QCOMPARE(parts.statusBar->panelText(0), first);
        QCOMPARE(parts.statusBar->panelText(1), QString());
        QCOMPARE(parts.statusBar->panelText(2), playback);
    }

    // The pad asks for the text panel: it takes the number pad's place, the
    // keyboard's actions give way to the panel's, and the poll waits 30 s
    // for the user; closed, all goes back and the poll runs every 2 s. A
    // mode of neither kind only applies a pending poll delay.
    void textPanelOpensAndCloses() {
        ViewParts parts;
        parts.host.show();
        QVERIFY(QTest::qWaitForWindowActive(&parts.host));
        ControlPad* pad = parts.pad;
        const int second = viewTimings().pollSecondMs;
        Main_Settings.s_Text = u"typed"_s;

        Q_EMIT parts.commands->textModeRequested(tmOpen);
        QVERIFY(!pad->scP_Edit_Text->isHidden());
        QVERIFY(pad->scGP_Key_Number->isHidden());
        QVERIFY(pad->scGPB_Switch->isHidden());
        QCOMPARE(pad->scGPE_Text->text(), u"typed"_s);
        QVERIFY(parts.commands->A_Enter_Text->isEnabled());
        QVERIFY(parts.commands->A_Esc_Text->isEnabled());
        QCOMPARE(parts.pollTimer()->interval(), 30 * second);
        QCOMPARE(Main_Settings.n_Key_Press, 0);

        Q_EMIT parts.commands->textModeRequested(tmClose);
        QVERIFY(pad->scP_Edit_Text->isHidden());
        QVERIFY(!pad->scGP_Key_Number->isHidden());
        QVERIFY(!pad->scGPB_Switch->isHidden());
        QCOMPARE(pad->scGPE_Text->text(), QString());
        QVERIFY(!parts.commands->A_Enter_Text->isEnabled());
        QVERIFY(!parts.commands->A_Esc_Text->isEnabled());
        QCOMPARE(parts.pollTimer()->interval(), 2 * second);

        Main_Settings.n_Key_Press = 5;
        parts.view->Set_Text_Mode(7);
        QVERIFY(pad->scP_Edit_Text->isHidden());
        QVERIFY(!pad->scGP_Key_Number->isHidden());
        QCOMPARE(parts.pollTimer()->interval(), 5 * second);
    }

    // An answer closes the text panel while another window is active: the
    // keyboard's actions stay off, so that a key or a server command meant
    // for the other window sends nothing.
    void closingInAnInactiveWindowKeepsTheKeysOff() {
        ViewParts parts;
        parts.commands->windowActivationChanged(false);
        parts.view->Set_Text_Mode(tmClose);
        QVERIFY(!parts.commands->action(u"A_V_Up"_s)->isEnabled());
        QVERIFY(!parts.commands->action(u"A_Play"_s)->isEnabled());
    }

    // What played is forgotten once nothing plays, and only while the log
    // window shows it; without a log window the state is left alone.
    void logValues_data() {
        QTest::addColumn<int>("log");  // 0 none, 1 hidden, 2 shown
        QTest::addColumn<QString>("playback");
        QTest::addColumn<bool>("forgotten");

        QTest::newRow("no log window") << 0 << u"stopped"_s << false;
        QTest::newRow("hidden log window") << 1 << u"stopped"_s << false;
        QTest::newRow("shown, stopped") << 2 << u"stopped"_s << true;
        QTest::newRow("shown, nothing reported") << 2 << QString() << true;
        QTest::newRow("shown, playing") << 2 << u"playing"_s << false;
        QTest::newRow("shown, paused") << 2 << u"paused"_s << false;
    }
    void logValues() {
        QFETCH(int, log);
        QFETCH(QString, playback);
        QFETCH(bool, forgotten);
        ViewParts parts;
        if (log > 0) {
            new TF_Log(&parts.host);
            if (log == 2) {
                F_Log->show();
            }
        }
        Main_Settings.s_Playback_State = playback;
        Main_Settings.s_File_Url = u"smb://box/film.mkv"_s;
        Main_Settings.s_Title = u"Film"_s;
        Main_Settings.n_PosCurr = 42;
        Main_Settings.n_Interval_Refresh = 2000;

        parts.view->Show_Log_Values();
        QCOMPARE(Main_Settings.s_File_Url, forgotten ? QString() : u"smb://box/film.mkv"_s);
        QCOMPARE(Main_Settings.s_Title, forgotten ? QString() : u"Film"_s);
        QCOMPARE(Main_Settings.n_PosCurr, forgotten ? 0 : 42);
        if (log == 2) {
            QCOMPARE(F_Log->scGPE_Title->text(), Main_Settings.s_Title);
            QCOMPARE(F_Log->scGPE_Pos_Current->text(), QString::number(Main_Settings.n_PosCurr));
        }
        if (log > 0) {
            QCOMPARE(F_Log->scGPE_Interval_Refresh->text(), u"2000"_s);
        }
    }

    // A burst of answers gives one status push, after the last of them.
    void burstOfAnswersPushesOnce() {
        ViewParts parts;
        QTimer* push = parts.push->timer();
        QCOMPARE(push->interval(), viewTimings().responceMs);
        QSignalSpy turns(push, &QTimer::timeout);
        for (int i = 0; i < 3; ++i) {
            parts.view->Restart_Status_Push();
            QVERIFY(push->isActive());
        }
        QTRY_VERIFY(turns.size() > 0 && !push->isActive());
        QCOMPARE(turns.size(), 1);
    }
};

QTEST_MAIN(TestStateView)
#include "tst_state_view.moc"
