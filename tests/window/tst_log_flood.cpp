// The log window shown on a real X server (Xvfb) during a flood of log
// lines: the user's key presses, which come through the X server like any
// input, are handled while the flood still runs. The offscreen platform has
// no input queue of its own, so it cannot show this. Skips when Xvfb is not
// installed.
#include "log_router.h"
#include "log_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// An X server of our own for the life of the test.
class XServer {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty()) {
            return false;
        }
        // The server picks a free display and writes its number to stdout.
        m_server.start(xvfb,
                       {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        m_server.waitForStarted(10000);
        QDeadlineTimer deadline(60000);  // for a readable failure only
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running && !deadline.hasExpired()) {
            m_server.waitForReadyRead(100);
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty()) {
            return false;
        }
        qputenv("DISPLAY", ':' + number);
        return true;
    }
    ~XServer() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }

private:
    QProcess m_server;
};

bool g_onX = false;

// A window that counts the key presses it gets.
class KeyTarget : public QWidget {
public:
    KeyTarget() { setFocusPolicy(Qt::StrongFocus); }
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

// Presses a key on `window` through the X server, from a connection of its
// own, as a user's key comes.
bool pressKeyThroughServer(WId window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.detail = 38;  // "a" in the server's default keyboard map
    press.time = XCB_CURRENT_TIME;
    press.root = screen->root;
    press.event = xcb_window_t(window);
    press.same_screen = 1;
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_KEY_PRESS,
                   reinterpret_cast<const char*>(&press));
    const bool sent = xcb_flush(connection) > 0;
    xcb_disconnect(connection);
    return sent;
}

}  // namespace

class TestLogFlood : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (!g_onX) {
            QSKIP("Xvfb is not installed");
        }
    }

    // A key pressed while a line is logged at every turn of the event loop
    // is handled before the flood ends.
    void keyComesDuringFlood() {
        TF_Log log;
        log.show();
        Set_Log_Sink([&log](const QString& text) { log.Log(text); });
        KeyTarget target;
        target.setGeometry(600, 100, 200, 100);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        target.activateWindow();
        target.setFocus();

        // Long enough for a key to come many times over; without the key the
        // flood ends by itself and the test fails.
        constexpr int kLimit = 20000;
        int lines = 0;
        int linesAtKey = -1;
        bool sent = false;
        QEventLoop loop;
        QTimer flood;
        flood.setInterval(0);
        connect(&flood, &QTimer::timeout, &loop, [&]() {
            Add_Log(u"Probe from 127.0.0.1: GET /?CHROME "_s + QString::number(++lines));
            if (lines == 20) {
                sent = pressKeyThroughServer(target.winId());
            }
            if (target.presses > 0 && linesAtKey < 0) {
                linesAtKey = lines;
            }
            if (linesAtKey >= 0 || lines >= kLimit) {
                loop.quit();
            }
        });
        flood.start();
        loop.exec();
        flood.stop();
        Set_Log_Sink({});
        QVERIFY(sent);
        QVERIFY2(linesAtKey >= 0, "the key waited until the flood had ended");
        QVERIFY(linesAtKey < kLimit);
    }
};

int main(int argc, char** argv) {
    XServer server;
    g_onX = server.start();
    qputenv("QT_QPA_PLATFORM", g_onX ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    TestLogFlood test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_log_flood.moc"
