// The On Top switch under a real X server and window manager (Xvfb and
// openbox): the user clicks it with the mouse and presses a key on the
// keyboard (xdotool), so that the window manager's focus and the server's
// keyboard decide where the key goes, as they do for a user. Skips when the
// programs are not installed.
#include "log_window.h"
#include "pad_button.h"
#include "player_emulator.h"
#include "player_requests.h"
#include "switch_button.h"
#include "window_fixture.h"
#include "x_server.h"

#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using emulator::Family;
using emulator::PlayerEmulator;
using fixture::child;
using fixture::requests;

namespace {

constexpr int kWait = 20000;
const QByteArray kPlay = "ir_code=B748BF00";  // the Dune HD's Play key
XSession* g_session = nullptr;

// The window the server's keyboard types into, as the window manager keeps it.
quint64 activeWindow() { return g_session->run(u"xdotool"_s, {u"getactivewindow"_s}).trimmed().toULongLong(); }

// The X window of a top-level widget as it is now.
quint64 nativeWindow(QWidget* widget) { return widget->windowHandle()->winId(); }

// Whether the window manager keeps the window above the others.
bool isAbove(QWidget* widget) {
    return g_session->property({u"-id"_s, QString::number(nativeWindow(widget))}, "_NET_WM_STATE")
        .contains("_NET_WM_STATE_ABOVE");
}

}  // namespace

class TestOnTopWm : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::unique_ptr<PlayerEmulator> m_dune;
    std::unique_ptr<TF_Main_Control> m_window;
    std::optional<fixture::ScopedWindowTimings> m_timings;

    SwitchButton* onTop() const { return child<SwitchButton>(m_window.get(), u"scGPS_On_Top"_s); }
    // A click where the user clicks: the server's pointer, through the window manager.
    static void clickAt(const QWidget* widget, QPoint local) {
        const QPoint at = widget->mapToGlobal(local);
        g_session->run(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()),
                                      u"click"_s, u"1"_s});
    }
    void clickOnTop() const { clickAt(onTop(), QPoint(8, onTop()->height() / 2)); }
    static void clickTab(const QTabBar* tabs, int index) { clickAt(tabs, tabs->tabRect(index).center()); }

private Q_SLOTS:
    void initTestCase() {
        if (!g_session) {
            QSKIP("no X session for this test");
        }
        if (!g_session->missing().isEmpty()) {
            QSKIP(qPrintable(g_session->missing()));
        }
        // Installed but not running is a fault, not a reason to skip.
        QVERIFY2(g_session->failure().isEmpty(), qPrintable(g_session->failure()));
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        m_timings.emplace(fixture::shortWindowTimings());
        m_dune = std::make_unique<PlayerEmulator>(Family::Dune);
        QVERIFY2(m_dune->listen(), qPrintable(m_dune->errorString()));
    }
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        m_timings.reset();
        m_dune.reset();
        m_home.reset();
    }

    // After each switch of On Top the main window keeps the focus, also with
    // the log window shown, which stays shown; the pad's buttons stay usable
    // and a key typed on the pad is sent to the player.
    void keysWorkAfterEachToggle_data() {
        QTest::addColumn<bool>("logShown");
        QTest::newRow("without the log window") << false;
        QTest::newRow("with the log window") << true;
    }
    void keysWorkAfterEachToggle() {
        QFETCH(bool, logShown);
        const QString ini = fixture::placeProgram(*m_home, u"someone"_s);
        const QString player = u"Dune HD Pro ["_s + m_dune->hostAndPort() + u']';
        // The two windows apart, so that no click meets the other one.
        fixture::writeFile(ini, (u"[F_Main_Control]\nLeft=600\nTop=100\n[F_Log]\nLeft=40\nTop=100\nWidth=450\n"
                                 u"Height=600\n[Players]\nPlayers="_s +
                                 player + u"\nActive_Player="_s + player + u"\n[Settings]\nShow_Log="_s +
                                 (logShown ? u"On"_s : u"Off"_s) + u'\n')
                                    .toUtf8());
        m_window = fixture::startWindow(ini);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        if (logShown) {
            QVERIFY(F_Log != nullptr && QTest::qWaitForWindowExposed(F_Log));
        }
        QTabBar* tabs = child<QTabWidget>(m_window.get(), u"scGPPC_Main"_s)->tabBar();
        QAction* play = m_window->action(u"A_Play"_s);
        PadButton* playButton = child<PadButton>(m_window.get(), u"scB_Play"_s);
        int sent = 0;
        for (const bool on : {true, false, true, false}) {
            clickTab(tabs, 1);
            QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), 1, kWait);
            clickOnTop();
            QTRY_COMPARE_WITH_TIMEOUT(onTop()->isChecked(), on, kWait);
            QCOMPARE(bool(m_window->windowFlags() & Qt::WindowStaysOnTopHint), on);
            // The window manager keeps the windows above others, or no more.
            QTRY_COMPARE_WITH_TIMEOUT(isAbove(m_window.get()), on, kWait);
            if (logShown) {
                QTRY_COMPARE_WITH_TIMEOUT(isAbove(F_Log), on, kWait);
                QVERIFY(F_Log->isVisible());
            }
            // The main window keeps the focus and its keys.
            QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), nativeWindow(m_window.get()), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(m_window->isActiveWindow(), kWait);
            QVERIFY(play->isEnabled());
            QVERIFY(playButton->isEnabled());
            // Back on the pad, the user presses P.
            clickTab(tabs, 0);
            QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), 0, kWait);
            g_session->run(u"xdotool"_s, {u"key"_s, u"p"_s});
            ++sent;
            QTRY_COMPARE_WITH_TIMEOUT(requests(*m_dune, kPlay), sent, kWait);
            QCOMPARE(activeWindow(), nativeWindow(m_window.get()));
        }
    }
};

int main(int argc, char** argv) {
    XSession session({u"xdotool"_s});
    g_session = &session;
    qputenv("QT_QPA_PLATFORM", session.start() ? "xcb" : "offscreen");
    fixture::usePluggedJoystick();
    QApplication app(argc, argv);
    TestOnTopWm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_on_top_wm.moc"
