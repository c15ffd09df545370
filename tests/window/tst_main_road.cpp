// The main road end to end: keys and pad buttons become requests at the
// emulated players, their answers come back into the window, and polling keeps
// it fresh, also through a player that stops answering.

#include "control_pad.h"
#include "dune_device.h"
#include "main_settings.h"
#include "pad_button.h"
#include "pad_commands.h"
#include "page_control.h"
#include "player_emulator.h"
#include "player_requests.h"
#include "press_burst.h"
#include "request_limits.h"
#include "seek_bar.h"
#include "settings.h"
#include "state_display.h"
#include "status_panels.h"
#include "transport.h"
#include "window_fixture.h"
#include "zidoo_device.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;
using emulator::Fault;
using emulator::Family;
using emulator::PlayerEmulator;
using fixture::child;
using fixture::HeldPaints;
using fixture::requests;
using fixture::requestsOnceQuiet;

namespace {

constexpr int kWait = 20000;

// Dune HD infrared codes of the keys pressed here.
const QByteArray kPlay = "ir_code=B748BF00";
const QByteArray kUp = "ir_code=EA15BF00";
const QByteArray kDown = "ir_code=E916BF00";
const QByteArray kRecord = "ir_code=9F60BF00";
const QByteArray kDigit5 = "ir_code=F00FBF00";
const QByteArray kPower = "ir_code=BC43BF00";
const QByteArray kReturn = "ir_code=FB04BF00";
const QByteArray kVolumeUp = "ir_code=AD52BF00";

// A player emulator that lives on a thread of its own.
class OwnThreadPlayer {
public:
    explicit OwnThreadPlayer(Family family) : m_player(new PlayerEmulator(family)) {
        m_player->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_player, [this]() { m_listening = m_player->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~OwnThreadPlayer() {
        // Its connections close with it: what waits for its answers fails now.
        QMetaObject::invokeMethod(m_player, [this]() { delete m_player; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    OwnThreadPlayer(const OwnThreadPlayer&) = delete;
    OwnThreadPlayer& operator=(const OwnThreadPlayer&) = delete;

    bool listening() const { return m_listening; }
    // Its recording and fault may be read and set from any thread.
    PlayerEmulator& player() { return *m_player; }

private:
    QThread m_thread;
    PlayerEmulator* m_player;
    bool m_listening = false;
};

}  // namespace

class TestMainRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::unique_ptr<PlayerEmulator> m_dune;
    std::unique_ptr<PlayerEmulator> m_zidoo;
    std::unique_ptr<PlayerEmulator> m_zappiti;
    std::unique_ptr<TF_Main_Control> m_window;
    QString m_ini;
    qint64 m_now = 1000000;     // the Dune HD emulator's clock, moved by hand
    ulong m_keyTime = 5000000;  // the key events' clock, moved by hand
    TRequestLimits m_limits;
    std::optional<fixture::ScopedWindowTimings> m_timings;

    QString duneEntry() const { return u"Dune HD Pro ["_s + m_dune->hostAndPort() + u']'; }
    QString zidooEntry() const { return u"Zidoo Z9X ["_s + m_zidoo->hostAndPort() + u']'; }
    QString zappitiEntry() const { return u"Zappiti ["_s + m_zappiti->hostAndPort() + u']'; }

    // Starts the window with the three emulated players (and `spare` entries
    // without an address) and makes it the active window.
    void start(const QString& active, const QString& extra = {}, const QStringList& spare = {}) {
        const QString players = (QStringList{zidooEntry(), duneEntry(), zappitiEntry()} + spare).join(u'|');
        fixture::writeFile(
            m_ini, (u"[Players]\nPlayers="_s + players + u"\nActive_Player="_s + active + u'\n' + extra).toUtf8());
        m_window = fixture::startWindow(m_ini);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // Something plays on the Dune HD player: 30 s into two minutes.
    void duneIsPlaying() {
        m_dune->device().setClock([this]() { return m_now; });
        m_dune->dune().startPlayback(u"smb://nas/Movies/Film.mkv"_s, 120);
        m_now += 30000;
    }
    PadButton* button(const QString& name) const { return child<PadButton>(m_window.get(), name); }
    StatusPanels* statusBar() const { return child<StatusPanels>(m_window.get(), u"scStatusBar"_s); }
    SeekBar* track() const { return m_window->pad()->scGPPB_Track; }
    // How a keyboard delivers the repeats of a held key: presses marked as
    // repeats, or (X without detectable repeats) each as a release and a
    // press at the same time, unmarked.
    enum TRepeats { MarkedPresses, ReleasePressPairs };
    // Holds `key` down as a keyboard does: a press, then after `delayMs` a
    // repeat every `rateMs` while it is held, then the release. The key
    // events carry these times of their own; nothing waits: where that time
    // passes a press burst's end, the burst ends here.
    void holdKey(Qt::Key key, Qt::KeyboardModifiers modifiers, int heldMs, int delayMs, int rateMs,
                 TRepeats repeats = MarkedPresses) {
        const ulong pressed = m_keyTime;
        qt_sendShortcutOverrideEvent(m_window.get(), pressed, key, modifiers, {}, false);
        int last = 0;
        for (int at = delayMs; at <= heldMs; at += rateMs) {
            if (at - last >= windowTimings().keyPressOffMs) {
                m_window->commands()->pressBurst()->T_KeyPressOffTimer();
            }
            last = at;
            if (repeats == ReleasePressPairs) {
                releaseKey(key, modifiers, pressed + ulong(at));
            }
            qt_sendShortcutOverrideEvent(m_window.get(), pressed + ulong(at), key, modifiers, {},
                                         repeats == MarkedPresses);
        }
        releaseKey(key, modifiers, pressed + ulong(heldMs) + 10);
        m_keyTime += ulong(heldMs) + 1000;
    }
    void releaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers, ulong time) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        release.setTimestamp(time);
        QApplication::sendEvent(m_window.get(), &release);
    }
    int controlIcon() const { return child<PageControl>(m_window.get(), u"scGPPC_Main"_s)->imageIndex(0); }
    QString iniActivePlayer() const {
        for (const QString& line : fixture::readFile(m_ini).split(u'\n')) {
            if (line.startsWith(u"Active_Player="_s)) {
                return line.sliced(14).trimmed();
            }
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        m_ini = fixture::placeProgram(*m_home, u"someone"_s);
        m_limits = requestLimits();
        m_timings.emplace(fixture::shortWindowTimings());
        m_dune = std::make_unique<PlayerEmulator>(Family::Dune);
        m_zidoo = std::make_unique<PlayerEmulator>(Family::Zidoo);
        m_zappiti = std::make_unique<PlayerEmulator>(Family::Zappiti);
        for (PlayerEmulator* player : {m_dune.get(), m_zidoo.get(), m_zappiti.get()}) {
            QVERIFY2(player->listen(), qPrintable(player->errorString()));
        }
    }
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        // Requests still on their way end before their players go.
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        setRequestLimits(m_limits);
        m_timings.reset();
        m_dune.reset();
        m_zidoo.reset();
        m_zappiti.reset();
        m_home.reset();
    }

    // A held key repeats its action, but sends once per burst; the button
    // stays down while the repeats come and rises 150 ms after the last one.
    void heldKeySendsOnce() {
        start(duneEntry());
        PadButton* play = button(u"scB_Play"_s);
        for (int repeat = 0; repeat < 6; ++repeat) {
            QTest::keyPress(m_window.get(), Qt::Key_P);
            QVERIFY(play->isHeldDown());
        }
        QTest::keyRelease(m_window.get(), Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(!play->isHeldDown(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, kPlay), 1);

        // The next press, after the burst, sends again.
        QTest::keyClick(m_window.get(), Qt::Key_P);
        QCOMPARE(requestsOnceQuiet(*m_dune, kPlay, kWait), 2);
        QVERIFY(Settings.n_Cnt_Press >= 2);
    }

    // A key's pad button is painted held down once its request is on the
    // wire, not before (the paint, a trip to the display, would hold it
    // back) and not only when the answer comes or a bound runs out. The
    // button counts as held down from the press on.
    void heldFaceIsPaintedOnceTheRequestLeft() {
        TWindowTimings timings = fixture::shortWindowTimings();
        timings.heldPaintMs = 10 * kWait;  // the bound for a request that waits: never reached here
        timings.keyPressOffMs = 10 * kWait;  // and within the burst
        m_timings.reset();
        m_timings.emplace(timings);
        TRequestLimits limits = m_limits;
        limits.maxInFlightPerPlayer = 64;  // polls held below keep no key waiting
        setRequestLimits(limits);
        // A player that reads on a thread of its own, so that it reads while
        // this thread is blocked, and that holds every answer back.
        QSemaphore playArrived;
        OwnThreadPlayer held(Family::Dune);
        QVERIFY(held.listening());
        connect(
            &held.player(), &PlayerEmulator::requestReceived, &held.player(),
            [&playArrived](const QByteArray& line) {
                if (line.contains(kPlay)) {
                    playArrived.release();
                }
            },
            Qt::DirectConnection);
        const QString entry = u"Dune HD Held ["_s + held.player().hostAndPort() + u']';
        start(entry, {}, {entry});
        PadButton* play = button(u"scB_Play"_s);
        QTRY_VERIFY_WITH_TIMEOUT(play->isVisible() && !play->isHeldDown(), kWait);
        Fault slow;
        slow.delayMs = 10 * kWait;
        held.player().setFault(slow);
        // At the first held-down paint, whether the whole Play request reaches
        // the player: this thread alone writes it, so while the paint blocks
        // it, it arrives only if it was written before.
        int heldPaints = 0;
        bool arrivedAtPaint = false;
        HeldPaints watch(play, [&]() {
            if (heldPaints++ == 0) {
                arrivedAtPaint = playArrived.tryAcquire(1, kWait);
            }
        });
        QTest::keyClick(m_window.get(), Qt::Key_P);
        QVERIFY(play->isHeldDown());
        QTRY_VERIFY_WITH_TIMEOUT(heldPaints > 0, kWait);
        QVERIFY(arrivedAtPaint);
        QCOMPARE(requests(held.player(), kPlay), 1);
    }

    // A held key sends by what it does: the arrows and the volume keys step
    // on at a steady, bounded rate (one command in 200 ms of the key events'
    // own times, whatever the keyboard's repeat rate), every other key once.
    void heldKeyByWhatItDoes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<int>("delayMs");  // the keyboard's repeat delay
        QTest::addColumn<int>("rateMs");   // and the time between its repeats
        QTest::addColumn<int>("repeats");  // TRepeats
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("sent");
        const int none = Qt::NoModifier;
        const int marked = MarkedPresses;
        const int pairs = ReleasePressPairs;
        // X's default keyboard: repeats after 660 ms, 25 a second.
        QTest::newRow("Up, 2 s") << int(Qt::Key_Up) << none << 2000 << 660 << 40 << marked << kUp << 8;
        QTest::newRow("Up, 4 s") << int(Qt::Key_Up) << none << 4000 << 660 << 40 << marked << kUp << 18;
        QTest::newRow("Down, 2 s, fast keyboard")
            << int(Qt::Key_Down) << none << 2000 << 200 << 10 << marked << kDown << 11;
        QTest::newRow("Down, 2 s, slow keyboard")
            << int(Qt::Key_Down) << none << 2000 << 500 << 250 << marked << kDown << 8;
        QTest::newRow("V+ (=), 2 s") << int(Qt::Key_Equal) << none << 2000 << 660 << 40 << marked << kVolumeUp << 8;
        QTest::newRow("Play, 2 s") << int(Qt::Key_P) << none << 2000 << 660 << 40 << marked << kPlay << 1;
        QTest::newRow("Play, 4 s") << int(Qt::Key_P) << none << 4000 << 660 << 40 << marked << kPlay << 1;
        QTest::newRow("Esc, 2 s") << int(Qt::Key_Escape) << none << 2000 << 660 << 40 << marked << kReturn << 1;
        QTest::newRow("digit, 2 s") << int(Qt::Key_5) << none << 2000 << 660 << 40 << marked << kDigit5 << 1;
        QTest::newRow("Ctrl+Right, 2 s") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 2000 << 660 << 40
                                         << marked << QByteArray("position=") << 1;
        QTest::newRow("Up, 2 s, unmarked") << int(Qt::Key_Up) << none << 2000 << 660 << 40 << pairs << kUp << 8;
        QTest::newRow("Play, 2 s, unmarked") << int(Qt::Key_P) << none << 2000 << 660 << 40 << pairs << kPlay << 1;
        QTest::newRow("digit, 2 s, unmarked") << int(Qt::Key_5) << none << 2000 << 660 << 40 << pairs << kDigit5 << 1;
    }
    void heldKeyByWhatItDoes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, heldMs);
        QFETCH(int, delayMs);
        QFETCH(int, rateMs);
        QFETCH(int, repeats);
        QFETCH(QByteArray, request);
        QFETCH(int, sent);
        start(duneEntry());
        holdKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers), heldMs, delayMs, rateMs, TRepeats(repeats));
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, request), sent);
        // Let go, the key sends again at its next press.
        holdKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers), 0, delayMs, rateMs);
        QTRY_COMPARE_WITH_TIMEOUT(requests(*m_dune, request), sent + 1, kWait);
    }

    // Each press of a key sends, however soon it follows the last one.
    void eachPressSends() {
        start(duneEntry());
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Down);
            QTest::keyClick(m_window.get(), Qt::Key_P);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, kDown), 2);
        QCOMPARE(requests(*m_dune, kPlay), 2);
    }

    // The press count stops at its largest value: it still sends, and the
    // count neither wraps nor overflows.
    void pressCountStopsAtItsLargestValue() {
        start(duneEntry());
        Settings.n_Cnt_Press = std::numeric_limits<int>::max();
        QTest::keyClick(m_window.get(), Qt::Key_P);
        QCOMPARE(requestsOnceQuiet(*m_dune, kPlay, kWait), 1);
        QCOMPARE(Settings.n_Cnt_Press, std::numeric_limits<int>::max());
    }

    // Each button has its own burst: two keys in a row both send, and both
    // buttons rise together.
    void twoKeysInOneBurstBothSend() {
        start(duneEntry());
        QTest::keyClick(m_window.get(), Qt::Key_Up);
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QVERIFY(button(u"scB_Up"_s)->isHeldDown() && button(u"scB_Down"_s)->isHeldDown());
        QTRY_VERIFY_WITH_TIMEOUT(!button(u"scB_Up"_s)->isHeldDown(), kWait);
        QVERIFY(!button(u"scB_Down"_s)->isHeldDown());
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, kUp), 1);
        QCOMPARE(requests(*m_dune, kDown), 1);
    }

    // Clicks on the pad's buttons: a command given after another one is sent
    // however soon it follows (no burst of another command swallows it), in
    // the order given; fast clicks on one button are one burst and send once.
    void padClicksInARow_data() {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("apartMs");
        QTest::addColumn<QByteArrayList>("sent");
        const QByteArray stop = "ir_code=E619BF00";
        const QStringList playStopPlay{u"scB_Play"_s, u"scB_Stop"_s, u"scB_Play"_s};
        QTest::newRow("Play, Stop, Play, 100 ms apart") << playStopPlay << 100 << QByteArrayList{kPlay, stop, kPlay};
        QTest::newRow("Play, Stop, Play, at once") << playStopPlay << 0 << QByteArrayList{kPlay, stop, kPlay};
        QTest::newRow("Up, Down, Up, Down, at once")
            << QStringList{u"scB_Up"_s, u"scB_Down"_s, u"scB_Up"_s, u"scB_Down"_s} << 0
            << QByteArrayList{kUp, kDown, kUp, kDown};
        QTest::newRow("Play three times at once, then Stop")
            << QStringList{u"scB_Play"_s, u"scB_Play"_s, u"scB_Play"_s, u"scB_Stop"_s} << 0
            << QByteArrayList{kPlay, stop};
    }
    void padClicksInARow() {
        QFETCH(QStringList, buttons);
        QFETCH(int, apartMs);
        QFETCH(QByteArrayList, sent);
        // Bursts that last the whole test: a slow machine cannot end one early.
        TWindowTimings longBurst = fixture::shortWindowTimings();
        longBurst.keyPressOffMs = kWait;
        m_timings.reset();
        m_timings.emplace(longBurst);
        start(duneEntry());
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        m_dune->clearRequests();
        for (const QString& name : buttons) {
            if (apartMs > 0 && name != buttons.first()) {
                QTest::qWait(apartMs);
            }
            QTest::mouseClick(button(name), Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QByteArrayList keys;
        for (const QByteArray& line : m_dune->requestLines()) {
            if (line.contains("ir_code=")) {
                keys << line.mid(line.indexOf("ir_code="), 16);
            }
        }
        QCOMPARE(keys, sent);
    }

    // Record twice with a pause sends twice; digits, Power and the keys
    // without a pad button send on every execution; the infrared keys go
    // out unchanged.
    void sendsOnEveryExecution() {
        start(duneEntry());
        QTest::keyClick(m_window.get(), Qt::Key_F12);
        QTRY_VERIFY_WITH_TIMEOUT(!button(u"scB_Record"_s)->isHeldDown(), kWait);
        QTest::keyClick(m_window.get(), Qt::Key_F12);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_5);
        }
        QTest::mouseClick(button(u"scB_Power"_s), Qt::LeftButton);
        QTest::mouseClick(button(u"scB_Power"_s), Qt::LeftButton);
        QTest::keyClick(m_window.get(), Qt::Key_F10);
        QTest::mouseClick(button(u"scB_Url"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, kRecord), 2);
        QCOMPARE(requests(*m_dune, kDigit5), 3);
        QCOMPARE(requests(*m_dune, kPower), 2);
        QCOMPARE(requests(*m_dune, "ir_code=EF10BF00"), 1);
        QCOMPARE(requests(*m_dune, "ir_code=9D62BF00"), 1);
    }

    // The first poll comes a poll second after the window shows; the answer
    // brings title, time and play state, and the activity picture blinks.
    void pollShowsThePlayerState() {
        duneIsPlaying();
        start(duneEntry());
        QTRY_COMPARE_WITH_TIMEOUT(track()->text(), u"00:30 of 02:00"_s, kWait);
        QCOMPARE(track()->value(), 25);
        QCOMPARE(statusBar()->panelText(0), u"Film"_s);
        QCOMPARE(statusBar()->panelText(2), u"playing"_s);
        QCOMPARE(child<QSlider>(m_window.get(), u"scTB_Volume"_s)->value(), 50);
        QCOMPARE(Main_Settings.n_Interval_Refresh, 2000U);
        QTRY_COMPARE_WITH_TIMEOUT(controlIcon(), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(controlIcon(), 1, kWait);

        m_now += 15000;
        QTRY_COMPARE_WITH_TIMEOUT(track()->text(), u"00:45 of 02:00"_s, kWait);
    }

    // A Zidoo player that plays no music is asked for its video status after
    // a music status answer, once. (A music read that failed, or a video read
    // that a newer one replaced while it waited, is not followed by one, so
    // the two counts need not be equal on a loaded machine.)
    void zidooAsksForTheVideoOnce() {
        start(zidooEntry());
        QTRY_VERIFY_WITH_TIMEOUT(requests(*m_zidoo, "/ZidooVideoPlay/getPlayStatus") >= 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        // Each video read follows a music read of its own; other requests (the
        // model) and further reads may go between them.
        int musicReads = 0;
        int videoReads = 0;
        for (const QByteArray& line : m_zidoo->requestLines()) {
            musicReads += line.contains("/ZidooMusicControl/getPlayStatus") ? 1 : 0;
            if (line.contains("/ZidooVideoPlay/getPlayStatus")) {
                QVERIFY2(++videoReads <= musicReads, "a video read without a music read before it");
            }
        }
        QCOMPARE(Main_Settings.s_Player_State, u"navigator"_s);
    }

    // With a Zidoo active from the start, text entry stays off when the
    // window comes up and each time it is activated again: F2 and the Edit
    // button send nothing to the Zidoo.
    void noTextEntryOnAZidooAfterAStart() {
        start(zidooEntry());
        QAction* edit = m_window->commands()->A_Edit_Text;
        QVERIFY(!edit->isEnabled());
        m_window->commands()->windowActivationChanged(false);
        m_window->commands()->windowActivationChanged(true);
        QVERIFY(!edit->isEnabled());
        QVERIFY(!child<QWidget>(m_window.get(), u"scGPB_Text_Edit"_s)->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_F2);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_zidoo, "get_text"), 0);
        // A Dune HD player has it, and keeps it over an activation.
        QTest::keyClick(m_window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(Settings.s_ActivePlayer, duneEntry());
        m_window->commands()->windowActivationChanged(false);
        m_window->commands()->windowActivationChanged(true);
        QVERIFY(edit->isEnabled());
    }

    // Switching players forgets what the previous one reported: its title,
    // time, play state and volume go at once, and then the new player's
    // answers show.
    void switchingPlayersForgetsThePrevious_data() {
        QTest::addColumn<int>("ctrlDigit");  // Dune, Spare A, Spare B, Zappiti, Zidoo
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("playback");
        QTest::newRow("Dune HD to Zappiti") << 4 << QString() << QString();
        QTest::newRow("Dune HD to Zidoo playing a song") << 5 << u"Song.mp3"_s << u"playing"_s;
    }
    void switchingPlayersForgetsThePrevious() {
        QFETCH(int, ctrlDigit);
        QFETCH(QString, title);
        QFETCH(QString, playback);
        m_zidoo->device().setClock([this]() { return m_now; });
        m_zidoo->zidoo().openFile(u"/mnt/music/Song.mp3"_s);
        duneIsPlaying();  // both 30 s in
        start(duneEntry(), {}, {u"Spare A"_s, u"Spare B"_s});
        auto* volume = child<QSlider>(m_window.get(), u"scTB_Volume"_s);
        QTRY_COMPARE_WITH_TIMEOUT(track()->text(), u"00:30 of 02:00"_s, kWait);
        QCOMPARE(statusBar()->panelText(0), u"Film"_s);
        QCOMPARE(statusBar()->panelText(2), u"playing"_s);
        QCOMPARE(volume->value(), 50);

        QTest::keyClick(m_window.get(), Qt::Key(Qt::Key_0 + ctrlDigit), Qt::ControlModifier);
        QCOMPARE(Settings.s_ActivePlayer, ctrlDigit == 4 ? zappitiEntry() : zidooEntry());
        QCOMPARE(track()->text(), QString());
        QCOMPARE(track()->value(), 0);
        QCOMPARE(statusBar()->panelText(0), QString());
        QCOMPARE(statusBar()->panelText(2), QString());
        QCOMPARE(volume->value(), 0);
        QVERIFY(Main_Settings.s_Title.isEmpty() && Main_Settings.s_Playback_State.isEmpty());
        QCOMPARE(Main_Settings.n_PosCurr, 0);
        QCOMPARE(Main_Settings.n_PosMaxVal, 0);

        // The new player's own answer fills the window.
        PlayerEmulator& player = ctrlDigit == 4 ? *m_zappiti : *m_zidoo;
        const QByteArray poll = ctrlDigit == 4 ? "/zpt?q=status" : "/ZidooMusicControl/getPlayStatus";
        QTRY_VERIFY_WITH_TIMEOUT(requests(player, poll) >= 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(Main_Settings.s_Title, title);
        QCOMPARE(statusBar()->panelText(2), playback);
        QCOMPARE(volume->value(), 0);
        if (ctrlDigit == 4) {
            QCOMPARE(Main_Settings.s_Player_State, u"navigator"_s);
            QCOMPARE(track()->text(), QString());
        } else {
            QCOMPARE(track()->text(), u"00:30 of 04:00"_s);
        }
    }

    // F2 opens the text panel only when the player shows a text field; Enter
    // sends the typed text and the answer closes the panel. At the default
    // height the number pad's row is hidden: the open panel still shows.
    void textEntry_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("default height") << 0;
        QTest::newRow("tall window") << 900;
    }
    void textEntry() {
        QFETCH(int, height);
        m_dune->dune().textAvailable = false;
        start(duneEntry(), height > 0 ? u"[F_Main_Control]\nHeight="_s + QString::number(height) + u'\n' : QString());
        QWidget* panel = child(m_window.get(), u"scP_Edit_Text"_s);
        QWidget* numberRow = child(m_window.get(), u"scGP_Key"_s);
        const bool rowShownBefore = numberRow->isVisible();
        QCOMPARE(rowShownBefore, height > 760);
        QTest::keyClick(m_window.get(), Qt::Key_F2);
        QCOMPARE(requests(*m_dune, "cmd=get_text"), 1);  // answered before F2 returns
        QVERIFY(panel->isHidden());

        m_dune->dune().textAvailable = true;
        m_dune->dune().text = u"Alt"_s;
        QTest::keyClick(m_window.get(), Qt::Key_F2);
        QVERIFY(panel->isVisible());
        auto* edit = child<QLineEdit>(m_window.get(), u"scGPE_Text"_s);
        QCOMPARE(edit->text(), u"Alt"_s);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(Main_Settings.n_Interval_Refresh, 30000U);
        edit->selectAll();
        for (const QChar c : u"Grüße"_s) {
            // keyClicks takes ASCII only; a key event with its text is what a keyboard gives.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isHidden(), kWait);
        QCOMPARE(numberRow->isVisible(), rowShownBefore);  // the band's layout is back
        QCOMPARE(requests(*m_dune, "cmd=set_text&text=Gr%C3%BC%C3%9Fe"), 1);
        QCOMPARE(m_dune->dune().text, u"Grüße"_s);
        QCOMPARE(Main_Settings.n_Interval_Refresh, 2000U);
    }

    // F2 waits for a slow player's text field; meanwhile the window repaints,
    // but the poll keeps its turn: no status answer can close the panel
    // that the text field's answer opens.
    void slowTextFieldKeepsThePanelOpen() {
        start(duneEntry());
        QTRY_COMPARE_WITH_TIMEOUT(Main_Settings.n_Interval_Refresh, 2000U, kWait);
        auto* poll = m_window->findChild<QTimer*>(u"T_Refresh"_s);
        QVERIFY(poll->isActive());
        // Slower than two poll periods (400 ms here).
        emulator::Fault slow;
        slow.delayMs = 1000;
        m_dune->setFault(slow);
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                paints += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } painted;
        QWidget* statusBar = this->statusBar();
        statusBar->installEventFilter(&painted);
        QSignalSpy pollTurns(poll, &QTimer::timeout);
        statusBar->update();
        QTest::keyClick(m_window.get(), Qt::Key_F2);  // returns once the answer is handled
        statusBar->removeEventFilter(&painted);
        QWidget* panel = child(m_window.get(), u"scP_Edit_Text"_s);
        QVERIFY(panel->isVisible());
        QCOMPARE(pollTurns.count(), 0);
        QVERIFY(painted.paints > 0);
        // The panel's own delay stands: the held turn is not given afterwards.
        QCOMPARE(Main_Settings.n_Interval_Refresh, 30000U);
        QVERIFY(poll->isActive());
        QCoreApplication::processEvents();
        QCOMPARE(pollTurns.count(), 0);
        QVERIFY(panel->isVisible());
    }

    // After the text panel has been open and a visit to the Settings tab,
    // no hidden control holds the keys: the pad's keys still run their
    // actions. A key goes where the keyboard sends it, to the focus.
    void keysAfterTextEntry_data() {
        QTest::addColumn<QString>("visit");
        QTest::newRow("pick a player") << u"pick a player"_s;
        QTest::newRow("TV UI screen") << u"TV UI screen"_s;
    }
    void keysAfterTextEntry() {
        QFETCH(QString, visit);
        start(duneEntry());
        const auto type = [this](Qt::Key key) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : m_window.get(), key);
        };
        QWidget* panel = child(m_window.get(), u"scP_Edit_Text"_s);
        type(Qt::Key_F2);
        QVERIFY(panel->isVisible());
        QTRY_VERIFY(m_window->pad()->scGPE_Text->hasFocus());
        type(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isHidden(), kWait);

        auto* tabs = child<QTabWidget>(m_window.get(), u"scGPPC_Main"_s);
        tabs->setCurrentIndex(1);
        if (visit == u"pick a player") {
            auto* players = child<QComboBox>(m_window.get(), u"scCB_Player"_s);
            QSignalSpy picked(players, &QComboBox::activated);
            QTest::mouseClick(players, Qt::LeftButton);
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            type(Qt::Key_Return);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
            QCOMPARE(picked.count(), 1);
        } else {
            QTest::mouseClick(child<QPushButton>(m_window.get(), u"scGPB_TV_UI"_s), Qt::LeftButton);
        }
        tabs->setCurrentIndex(0);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus == nullptr || focus->isVisible(), qPrintable(focus->objectName()));

        const std::pair<Qt::Key, const char16_t*> keys[] = {{Qt::Key_P, u"A_Play"},       {Qt::Key_Space, u"A_Pause"},
                                                            {Qt::Key_Left, u"A_Left"},    {Qt::Key_Right, u"A_Right"},
                                                            {Qt::Key_M, u"A_Mute_M"},     {Qt::Key_Minus, u"A_V_MINUS"},
                                                            {Qt::Key_Equal, u"A_V_PLUS"}, {Qt::Key_Up, u"A_Up"}};
        for (const auto& [key, name] : keys) {
            QSignalSpy triggered(m_window->action(QString::fromUtf16(name)), &QAction::triggered);
            type(key);
            QVERIFY2(triggered.count() == 1, qPrintable(QString::fromUtf16(name)));
        }
    }

    // Esc while the player list is open closes the list; nothing reaches
    // the player. The key goes the keyboard's way: to the focus window
    // (the main window; the list does not take it), through the platform.
    void escClosesThePlayerList() {
        start(duneEntry());
        child<QTabWidget>(m_window.get(), u"scGPPC_Main"_s)->setCurrentIndex(1);
        auto* players = child<QComboBox>(m_window.get(), u"scCB_Player"_s);
        QSignalSpy returns(m_window->action(u"A_Return"_s), &QAction::triggered);
        QTest::mouseClick(players, Qt::LeftButton);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        // As a keyboard sends it: to the focus window, through the platform.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(returns.count(), 0);
        QCOMPARE(Settings.s_ActivePlayer, duneEntry());
        // The one Return that reaches the player is this one (the pad's road,
        // whether or not the list left the window active).
        m_window->commands()->A_0AExecute(m_window->action(u"A_Return"_s));
        QCOMPARE(requestsOnceQuiet(*m_dune, kReturn, kWait), 1);
    }

    // Releases of the slider within 500 ms send once, with the last value.
    void volumeSliderSendsOnce() {
        start(duneEntry());
        auto* volume = child<QSlider>(m_window.get(), u"scTB_Volume"_s);
        // The player's answers hold the slider at its volume until the user lets go.
        QTRY_COMPARE_WITH_TIMEOUT(volume->value(), 50, kWait);
        const QPoint middle = volume->rect().center();
        QTest::mousePress(volume, Qt::LeftButton, {}, middle);
        volume->setValue(30);
        QTest::mouseRelease(volume, Qt::LeftButton, {}, middle);
        QTest::mousePress(volume, Qt::LeftButton, {}, middle);
        volume->setValue(35);
        QTest::mouseRelease(volume, Qt::LeftButton, {}, middle);
        QTRY_COMPARE_WITH_TIMEOUT(requests(*m_dune, "volume="), 1, kWait);
        QCOMPARE(requests(*m_dune, "cmd=set_playback_state&volume=35"), 1);
        QCOMPARE(volume->toolTip(), u"35%"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_dune->dune().volume, 35, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, "volume="), 1);
    }

    // A click on the seek bar jumps to that share of the title.
    void seekClick() {
        duneIsPlaying();
        start(duneEntry());
        QTRY_COMPARE_WITH_TIMEOUT(Main_Settings.n_PosMaxVal, 120, kWait);
        SeekBar* bar = track();
        const int x = bar->width() / 3 + 1;
        const int percent = Round_Half_Even(double(x * 100) / bar->width());
        QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(x, bar->height() / 2));
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
        QCOMPARE(bar->value(), percent);
        const int position = Round_Half_Even(percent * 120 / 100.0);
        const QByteArray line = "cmd=set_playback_state&position=" + QByteArray::number(position);
        QCOMPARE(requestsOnceQuiet(*m_dune, line, kWait), 1);
        QCOMPARE(requests(*m_dune, "position="), 1);
        // A click at the very left sends nothing.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(0, bar->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, "position="), 1);
    }

    // Ctrl+1 to Ctrl+5 pick the first five entries; in player mode the
    // digits pick the entry their button shows. Each pick is saved at once.
    void playerKeys() {
        start(duneEntry(), {}, {u"Spare A"_s, u"Spare B"_s});
        const QStringList sorted{duneEntry(), u"Spare A"_s, u"Spare B"_s, zappitiEntry(), zidooEntry()};
        for (int k = 4; k >= 0; --k) {
            QTest::keyClick(m_window.get(), Qt::Key(Qt::Key_1 + k), Qt::ControlModifier);
            QCOMPARE(Settings.s_ActivePlayer, sorted[k]);
            QCOMPARE(iniActivePlayer(), sorted[k]);
        }
        // The pick asks the new player for its status at once.
        QTRY_VERIFY_WITH_TIMEOUT(requests(*m_dune, "cmd=status") >= 1, kWait);

        QTest::mouseClick(button(u"scGPB_Switch"_s), Qt::LeftButton);
        QTest::keyClick(m_window.get(), Qt::Key_5);
        QCOMPARE(Settings.s_ActivePlayer, zidooEntry());
        QCOMPARE(iniActivePlayer(), zidooEntry());
        QCOMPARE(button(u"scB_N_5"_s)->text(), u"[Zidoo Z9X]"_s);
        QTest::keyClick(m_window.get(), Qt::Key_2);
        QCOMPARE(iniActivePlayer(), u"Spare A"_s);
        // The tenth slot is empty: nothing is picked, the file is written again.
        QFile::remove(m_ini);
        QTest::keyClick(m_window.get(), Qt::Key_0);
        QCOMPARE(Settings.s_ActivePlayer, u"Spare A"_s);
        QCOMPARE(iniActivePlayer(), u"Spare A"_s);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(requests(*m_dune, kDigit5), 0);
    }

    // A player that gives no answer through says so in the status bar:
    // "No answer from" and its entry, with the play state and the seek bar
    // greyed; once it answers again, its title and state are live again.
    void noAnswerIsSaid_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("no answer in time") << int(emulator::Fault::NoAnswer);
        QTest::newRow("connection closed") << int(emulator::Fault::CloseWithoutAnswer);
        QTest::newRow("error status") << int(emulator::Fault::HttpError);
    }
    void noAnswerIsSaid() {
        QFETCH(int, fault);
        TRequestLimits limits = requestLimits();
        limits.commandTimeoutMs = 500;
        setRequestLimits(limits);
        duneIsPlaying();
        start(duneEntry());
        QTRY_COMPARE_WITH_TIMEOUT(statusBar()->panelText(0), u"Film"_s, kWait);
        QVERIFY(!statusBar()->panelDimmed(2));
        QVERIFY(track()->isEnabled());

        m_dune->setFault({emulator::Fault::Kind(fault)});
        QTRY_COMPARE_WITH_TIMEOUT(statusBar()->panelText(0), u"No answer from "_s + duneEntry(), kWait);
        QCOMPARE(statusBar()->panelText(2), u"playing"_s);
        QVERIFY(statusBar()->panelDimmed(2));
        QVERIFY(!track()->isEnabled());

        m_dune->clearFault();
        QTRY_COMPARE_WITH_TIMEOUT(statusBar()->panelText(0), u"Film"_s, kWait);
        QVERIFY(!statusBar()->panelDimmed(2));
        QVERIFY(track()->isEnabled());
    }

    // An address where nothing answers says so from the first poll on.
    void nothingAnsweringIsSaid() {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const QString entry = u"Dune HD Gone [127.0.0.1:"_s + QString::number(gone.serverPort()) + u']';
        gone.close();
        start(entry, {}, {entry});
        QTRY_COMPARE_WITH_TIMEOUT(statusBar()->panelText(0), u"No answer from "_s + entry, kWait);
        QVERIFY(!track()->isEnabled());
    }

    // A player that stops answering blinks the activity picture red; the
    // window keeps taking input, and polling recovers on its own.
    void deadPlayerRecovers() {
        TRequestLimits limits = requestLimits();
        // Off the poll ticks (a poll second is 200 ms here), so that the failure shows between them.
        limits.commandTimeoutMs = 500;
        setRequestLimits(limits);
        duneIsPlaying();
        m_dune->setFault({emulator::Fault::NoAnswer});
        start(duneEntry());
        // Red and dark take turns once the polls fail.
        QSet<int> seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen.insert(controlIcon()), seen.contains(0) && seen.contains(1)), kWait);
        QVERIFY(!seen.contains(-1));

        QElapsedTimer elapsed;
        elapsed.start();
        QTest::keyClick(m_window.get(), Qt::Key_P);
        QVERIFY(button(u"scB_Play"_s)->isHeldDown());
        QVERIFY2(elapsed.elapsed() < limits.commandTimeoutMs / 2, "a key press waited for the dead player");

        m_dune->clearFault();
        QTRY_COMPARE_WITH_TIMEOUT(track()->text(), u"00:30 of 02:00"_s, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Main_Settings.s_Error_HTTP.isEmpty() && controlIcon() == 2, kWait);
    }
};

QTEST_MAIN(TestMainRoad)
#include "tst_main_road.moc"
