// The main window's parts on their own, without a window: the press burst,
// the volume slider's timers and the poll with its activity picture. They run
// with short timer intervals; each test waits for the turn of the timer it
// checks.

#include "control_pad.h"
#include "main_settings.h"
#include "pad_button.h"
#include "pad_commands.h"
#include "pad_layout.h"
#include "page_control.h"
#include "paint_recorder.h"
#include "placed_window.h"
#include "player_list.h"
#include "press_burst.h"
#include "settings.h"
#include "state_poll.h"
#include "status_panels.h"
#include "switch_button.h"
#include "tab_strip.h"
#include "tag.h"
#include "timer_hold.h"
#include "volume_control.h"
#include "window_fixture.h"
#include "window_images.h"
#include "window_layout.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QSlider>

using namespace Qt::StringLiterals;

namespace {

TWindowTimings partTimings() {
    TWindowTimings timings;
    timings.pollSecondMs = 30;
    timings.keyPressOffMs = 40;
    timings.volumeMs = 60;
    timings.volumeOffMs = 40;
    timings.moveMs = 20;
    return timings;
}

// When a press's sender says that its request is on the wire.
enum TTold { ToldLater, ToldWithinSend, NeverTold, EarlierPressTold, ToldLoopAwake };

}  // namespace

class TestWindowParts : public QObject {
    Q_OBJECT

    std::optional<fixture::ScopedWindowTimings> m_timings;

private Q_SLOTS:
    void init() {
        m_timings.emplace(partTimings());
        Main_Settings = T_Main_Settings();
    }
    void cleanup() { m_timings.reset(); }

    // A hold keeps the turns of the window's "T_" timers: a one-shot timer
    // has its turn when the hold ends, unless it was stopped meanwhile; a
    // repeating one skips the held turns and keeps its period; other timers
    // run on. Holds nest.
    void timerHoldKeepsTheTurns() {
        QObject window;
        const auto timer = [&window](const QString& name, bool singleShot) {
            auto* made = new QTimer(&window);
            made->setObjectName(name);
            made->setSingleShot(singleShot);
            made->setInterval(10);
            made->start();
            return made;
        };
        QTimer* oneShot = timer(u"T_One"_s, true);
        QTimer* stopped = timer(u"T_Stopped"_s, true);
        QTimer* repeating = timer(u"T_Repeat"_s, false);
        QTimer* other = timer(u"Other"_s, false);
        QSignalSpy oneShotTurns(oneShot, &QTimer::timeout);
        QSignalSpy stoppedTurns(stopped, &QTimer::timeout);
        QSignalSpy repeatingTurns(repeating, &QTimer::timeout);
        QSignalSpy otherTurns(other, &QTimer::timeout);
        TTimerHold hold(&window);
        {
            const TTimerHold::Scope outer(hold);
            { const TTimerHold::Scope inner(hold); }
            QVERIFY(hold.isHolding());
            // Each timer has had its turn (held) when the one that started
            // last has run three times over.
            QTRY_VERIFY(otherTurns.count() >= 3);
            stopped->stop();
            QCOMPARE(oneShotTurns.count(), 0);
            QCOMPARE(repeatingTurns.count(), 0);
        }
        QVERIFY(!hold.isHolding());
        QCOMPARE(oneShotTurns.count(), 1);
        QVERIFY(!oneShot->isActive());
        QCOMPARE(stoppedTurns.count(), 0);
        QCOMPARE(repeatingTurns.count(), 0);
        // The repeating timer goes on with its own turns: the next one comes.
        QVERIFY(repeating->isActive());
        QVERIFY(repeatingTurns.wait());
    }

    // Repeats of a held key send once; the button shows held down until the
    // burst ends, and the next press starts a new burst.
    void pressBurstSendsOncePerBurst() {
        QObject owner;
        QList<QAction*> sent;
        PressBurst burst([&sent](QAction* action, const PressBurst::OnWire&) { sent << action; }, &owner);
        QAction play(u"Play"_s);
        QAction up(u"Up"_s);
        PadButton playButton(u"scB_Play"_s, u"P"_s, nullptr);
        PadButton upButton(u"scB_Up"_s, u"U"_s, nullptr);
        burst.addPressButton(&play, &playButton);
        burst.addPressButton(&up, &upButton);
        burst.setReleaseOrder({&playButton, &upButton});
        QCOMPARE(burst.pressButton(&play), &playButton);

        const fixture::TimerTurns release(&owner, u"T_KeyPressOff"_s);
        for (int i = 0; i < 3; ++i) {
            burst.KeyPressOn(&play, &playButton);
        }
        burst.KeyPressOn(&up, &upButton);  // another key in the same burst sends too
        QCOMPARE(sent, QList<QAction*>({&play, &up}));
        QVERIFY(playButton.isHeldDown() && upButton.isHeldDown());
        QTRY_VERIFY(release.hadTurn());
        QVERIFY(!playButton.isHeldDown() && !upButton.isHeldDown());
        QCOMPARE(playButton.tag(), 0);

        burst.KeyPressOn(&play, &playButton);
        QCOMPARE(sent.size(), 3);
    }

    // A press's held-down face is painted once its request is on the wire:
    // after the sender tells so, at once when it sends nothing, or when the
    // bound runs out for a request that waits behind others; never in the
    // turn of the event loop that put the request on the wire. What an
    // earlier press is told paints no later one.
    void heldFaceWaitsForTheWire_data() {
        QTest::addColumn<int>("told");
        QTest::newRow("its request on the wire") << int(ToldLater);
        QTest::newRow("it sends no request") << int(ToldWithinSend);
        QTest::newRow("its request waits behind others") << int(NeverTold);
        QTest::newRow("an earlier press's request on the wire") << int(EarlierPressTold);
        QTest::newRow("on the wire, the event loop not yet asleep") << int(ToldLoopAwake);
    }
    void heldFaceWaitsForTheWire() {
        QFETCH(int, told);
        TWindowTimings timings = partTimings();
        timings.keyPressOffMs = 600000;  // the test ends the burst itself
        timings.heldPaintMs = told == NeverTold ? 20 : 600000;
        if (told == ToldLoopAwake) {
            timings.heldAfterWireMs = 600000;  // the loop never sleeps that long here
        }
        m_timings.reset();
        m_timings.emplace(timings);
        QObject owner;
        QList<PressBurst::OnWire> onWire;
        PressBurst burst(
            [&](QAction*, const PressBurst::OnWire& tell) {
                if (told != ToldWithinSend) {
                    onWire << tell;
                } else if (tell) {
                    tell();
                }
            },
            &owner);
        QAction play(u"Play"_s);
        PadButton button(u"scB_Play"_s, u"P"_s, nullptr);
        burst.addPressButton(&play, &button);
        burst.setReleaseOrder({&button});
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        int heldPaints = 0;
        const fixture::HeldPaints watch(&button, [&heldPaints]() { ++heldPaints; });
        // Every paint asked for so far has been done.
        const auto settle = []() {
            for (int turn = 0; turn < 3; ++turn) {
                QCoreApplication::processEvents();
            }
        };
        settle();
        if (told == EarlierPressTold) {
            burst.KeyPressOn(&play, &button);
            burst.T_KeyPressOffTimer();
            settle();
        }
        burst.KeyPressOn(&play, &button);
        QVERIFY(button.isHeldDown());
        if (told == ToldLater || told == EarlierPressTold || told == ToldLoopAwake) {
            settle();
            QCOMPARE(heldPaints, 0);
            if (told == EarlierPressTold) {
                onWire.takeFirst()();
                settle();
                QCOMPARE(heldPaints, 0);
            }
            QCOMPARE(onWire.size(), 1);
            onWire.takeFirst()();
        }
        if (told == ToldLoopAwake) {
            settle();
            QCOMPARE(heldPaints, 0);
            return;
        }
        QTRY_VERIFY(heldPaints > 0);
        // Repeats and a new press of the held button send without a new paint.
        heldPaints = 0;
        burst.holdPress(&play);
        burst.newPress(&play);
        burst.KeyPressOn(&play, &button);
        settle();
        QCOMPARE(heldPaints, 0);
        QVERIFY(button.isHeldDown());
    }

    // Releases closer than T_Volume send once with the last value; the
    // user's value then stands against the answers until T_Volume_Off.
    void volumeSliderTimers() {
        QObject owner;
        QSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        PadButton mute(u"scB_Mute"_s, u"M"_s, nullptr);
        QList<int> sent;
        VolumeControl volume(
            &slider, &mute, [&sent](int value) { sent << value; }, &owner);

        const fixture::TimerTurns sending(&owner, u"T_Volume"_s);
        slider.setValue(30);
        volume.scTB_VolumeMouseUp();
        slider.setValue(35);
        volume.scTB_VolumeMouseUp();
        QTRY_VERIFY(sending.hadTurn());
        QCOMPARE(sent, QList<int>({35}));
        QCOMPARE(Main_Settings.n_Track_Pos_Volume, 35);

        // An answer while the user's value stands leaves the slider alone.
        const fixture::TimerTurns letGo(&owner, u"T_Volume_Off"_s);
        Main_Settings.n_Pos_Volume = 50;
        Main_Settings.n_Volume_Mute = 1;
        volume.Set_Volume();
        QCOMPARE(slider.value(), 35);
        QCOMPARE(mute.property("ImageIndex").toInt(), 11);
        QTRY_VERIFY(letGo.hadTurn());
        QCOMPARE(tagOf(&slider), 0);
        Main_Settings.n_Volume_Mute = 0;
        volume.Set_Volume();
        QCOMPARE(slider.value(), 50);
        QCOMPARE(mute.property("ImageIndex").toInt(), 29);

        volume.setVolumeHint(u"40%"_s);
        QCOMPARE(slider.toolTip(), u"40%"_s);
        QCOMPARE(slider.statusTip(), u"40%"_s);
    }

    // The poll's period follows the delay in poll seconds; each turn asks
    // for the status and blinks the picture: dark until a player has
    // answered, then green and dark while requests succeed, red and dark
    // while they fail; dark again once another player is chosen.
    void pollBlinksTheActivityPicture() {
        PageControl tabs(u"scGPPC_Main"_s, IL_PC());
        auto* page = new QWidget;
        tabs.addPage(page, u"Control"_s, 0);
        int polls = 0;
        StatePoll poll(
            &tabs, [&polls]() { ++polls; }, &tabs);
        auto* timer = tabs.findChild<QTimer*>(u"T_Refresh"_s);

        Main_Settings.n_Key_Press = 2;
        poll.Set_Timer_Refresh();
        QCOMPARE(timer->interval(), 2 * partTimings().pollSecondMs);
        QCOMPARE(Main_Settings.n_Interval_Refresh, 2000U);  // the record keeps seconds as the program shows them
        QCOMPARE(Main_Settings.n_Key_Press, 0);

        QList<int> shown;
        QObject::connect(timer, &QTimer::timeout, &tabs, [&]() { shown << tabs.imageIndex(0); });
        Main_Settings.s_Error_HTTP.clear();
        QTRY_VERIFY(shown.size() >= 2);
        QCOMPARE(shown.mid(0, 2), QList<int>({1, 1}));  // asked, but nothing answered yet
        QCOMPARE(polls, shown.size());

        poll.noteAnswer();
        shown.clear();
        QTRY_VERIFY(shown.size() >= 2);
        QCOMPARE(shown.mid(0, 2), QList<int>({2, 1}));

        Main_Settings.s_Error_HTTP = u"5010"_s;
        shown.clear();
        QTRY_VERIFY(shown.size() >= 2);
        QCOMPARE(shown.mid(0, 2), QList<int>({0, 1}));

        Main_Settings.s_Error_HTTP.clear();
        poll.forgetAnswers();
        shown.clear();
        QTRY_VERIFY(shown.size() >= 2);
        QCOMPARE(shown.mid(0, 2), QList<int>({1, 1}));

        poll.stop();
        QVERIFY(!timer->isActive());
    }

    // The blink reaches the screen with the poll's answer (one paint with
    // what the answer changed), or with the news that none came, and at the
    // latest a moment after the poll when the player is slow; the tab tells
    // its new picture at once all the same.
    void pollBlinkIsPaintedWithTheAnswer_data() {
        QTest::addColumn<int>("ending");  // 0 an answer, 1 no answer, 2 nothing yet, 3 the poll stops
        QTest::newRow("answer") << 0;
        QTest::newRow("no answer") << 1;
        QTest::newRow("slow player") << 2;
        QTest::newRow("poll stopped") << 3;
    }
    void pollBlinkIsPaintedWithTheAnswer() {
        QFETCH(int, ending);
        TWindowTimings timings = partTimings();
        timings.blinkWithAnswerMs = ending == 2 ? 50 : 60'000;
        fixture::ScopedWindowTimings scoped(timings);
        PageControl tabs(u"scGPPC_Main"_s, IL_PC());
        tabs.addPage(new QWidget, u"Control"_s, 0);
        StatePoll poll(
            &tabs, []() {}, &tabs);
        poll.noteAnswer();
        tabs.resize(300, 200);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowActive(&tabs));
        QCoreApplication::processEvents();
        fixture::PaintRecorder painted(tabs.tabBar());
        const QRect picture = static_cast<TabStrip*>(tabs.tabBar())->pictureRect(0);

        Main_Settings.s_Error_HTTP.clear();
        poll.T_RefreshTimer();
        QCOMPARE(tabs.imageIndex(0), 2);
        QTest::qWait(20);
        QVERIFY(!painted.region.intersects(picture));
        if (ending == 0) {
            poll.noteAnswer();
        } else if (ending == 1) {
            poll.noteNoAnswer();
        } else if (ending == 3) {
            poll.stop();
        }
        QTRY_VERIFY(painted.region.contains(picture));
        // The picture alone, once.
        QCOMPARE(painted.region, QRegion(picture));
        QTest::qWait(ending == 2 ? 100 : 20);
        QCOMPARE(painted.paints, 1);
    }

    // The player list without a window: sorted loading, sorted adding without
    // repeats, the number pad's two faces, and a pick that is saved at once.
    // The entries carry an empty address, so that nothing is sent.
    void playerListOnItsOwn() {
        fixture::TempHome home;
        const QString ini = fixture::placeProgram(home, u"someone"_s);
        Load_Settings(std::make_unique<TWinRestorer>(ini, kWhatSave));
        Settings.s_Players = u"zidoo Z9X []|Dune HD []|Box []"_s;
        QWidget host;
        host.setObjectName(u"F_Main_Control"_s);
        auto* pad = new ControlPad(&host);
        auto* combo = new QComboBox(&host);
        PadCommands commands(&host, pad, &host);
        WidgetPlacement placement(&host);
        int captions = 0;
        PlayerList players(
            combo, pad, &commands, &placement, [&captions]() { ++captions; }, &host);
        const auto items = [combo]() {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
            return texts;
        };
        players.load();
        QCOMPARE(items(), QStringList({u"Box []"_s, u"Dune HD []"_s, u"zidoo Z9X []"_s}));
        Settings.s_ActivePlayer = u"Dune HD []"_s;
        players.Select_Active_Player();
        QCOMPARE(combo->currentText(), u"Dune HD []"_s);
        QCOMPARE(captions, 1);  // the selection names its player
        Settings.s_ActivePlayer = u"cube []"_s;
        players.Add_Player();
        players.Add_Player();
        QCOMPARE(items(), QStringList({u"Box []"_s, u"cube []"_s, u"Dune HD []"_s, u"zidoo Z9X []"_s}));

        // Digits, then the players with the active one marked.
        players.Refresh_Swith();
        QCOMPARE(pad->scGPB_Switch->text(), u"Players"_s);
        QCOMPARE(pad->button(u"scB_N_1"_s)->text(), commands.digit(1)->text());
        players.scGPB_SwitchClick();
        QCOMPARE(pad->scGPB_Switch->text(), u"Numbers"_s);
        QCOMPARE(Settings.s_Show_Number, u"On"_s);
        QCOMPARE(pad->button(u"scB_N_2"_s)->text(), u"[cube]"_s);
        QVERIFY(pad->button(u"scB_N_2"_s)->font().bold());
        QCOMPARE(pad->button(u"scB_N_5"_s)->text(), QString());

        // A pick becomes the active player, shows in the caption and is saved.
        players.Change_Players(2);
        QCOMPARE(Settings.s_ActivePlayer, u"Dune HD []"_s);
        QCOMPARE(captions, 2);
        QCOMPARE(pad->button(u"scB_N_3"_s)->text(), u"[Dune HD]"_s);
        QVERIFY(fixture::readFile(ini).contains(u"Active_Player=Dune HD []"_s));
        players.store();
        QCOMPARE(Settings.s_Players, u"Box []|cube []|Dune HD []|zidoo Z9X []|"_s);
        WinRestorer.reset();
    }

    // The pad is laid out for the window's height a layout turn after a move
    // or resize, and only when the height (or the text panel) changed; mini
    // mode keeps the size it leaves and brings it back.
    void layoutFollowsTheHeight() {
        Settings = TSettings();
        Settings.s_Show_Glue = u"Off"_s;
        QMainWindow window;
        auto* pad = new ControlPad;
        window.setCentralWidget(pad);
        auto* bar = new StatusPanels(u"scStatusBar"_s, &window);
        for (int i = 0; i < 3; ++i) {
            bar->addPanel(100, Qt::AlignLeft);
        }
        window.setStatusBar(bar);
        SwitchButton showLog;
        WindowLayout layout(&window, pad, bar, &showLog, &window);
        window.resize(431, 300);
        layout.firstShow();
        const auto laidOutFor = [pad](int height) {
            const PadBand& band = Pad_Band(height);
            for (int row = 0; row < ControlPad::RowCount; ++row) {
                if (pad->rowWidget(ControlPad::Row(row))->isVisibleTo(pad) != band.shown[row] ||
                    pad->rows()[row].value != band.percents[row]) {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(laidOutFor(300));

        window.resize(431, 800);
        QVERIFY(laidOutFor(300));  // not before the layout's turn
        const fixture::TimerTurns resized(&window, u"T_Move"_s);
        layout.MoveMessage();
        QTRY_VERIFY(resized.hadTurn());
        QVERIFY(laidOutFor(800));
        // The same height again lays nothing out.
        pad->setRowValues(QList<double>(7, 1.0));
        const fixture::TimerTurns moved(&window, u"T_Move"_s);
        layout.MoveMessage();
        QTRY_VERIFY(moved.hadTurn());
        QCOMPARE(pad->rows()[4].value, 1.0);

        layout.scGPS_Mini_ControlChangeState(true);
        QCOMPARE(window.height(), 220);
        QCOMPARE(Settings.n_Main_Height, 800);
        layout.scGPS_Mini_ControlChangeState(false);
        QCOMPARE(window.size(), QSize(431, 800));
    }
};

QTEST_MAIN(TestWindowParts)
#include "tst_window_parts.moc"
