// The log window shown on a real X server (Xvfb) during a flood of log
// lines: the user's key presses, which come through the X server like any
// input, are handled while the flood still runs. The offscreen platform has
// no input queue of its own, so it cannot show this. Skips when Xvfb or
// xdotool is not installed.
#include "log_router.h"
#include "log_window.h"
#include "x_server.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// An X server of our own for the life of the test.
class XServer {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty()) {
            return false;
        }
        const QString display = startXvfb(m_server, xvfb);
        if (display.isEmpty()) {
            return false;
        }
        qputenv("DISPLAY", display.toLocal8Bit());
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

}  // namespace

class TestLogFlood : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (!g_onX) {
            QSKIP("Xvfb or xdotool is not installed");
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
        // Keys go to the window that has the focus.
        target.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&target));
        target.setFocus();

        // A key pressed as a user does, through the X server's input (XTEST),
        // on the window that has the focus. Once it is in, the flood goes on
        // long enough for it to come many times over, then ends by itself.
        constexpr int kLimit = 20000;
        int lines = 0;
        int linesAtPress = -1;
        int linesAtKey = -1;
        QEventLoop loop;
        QProcess press;
        connect(&press, &QProcess::finished, &loop, [&]() { linesAtPress = lines; });
        connect(&press, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer flood;
        flood.setInterval(0);
        connect(&flood, &QTimer::timeout, &loop, [&]() {
            Add_Log(u"Probe from 127.0.0.1: GET /?CHROME "_s + QString::number(++lines));
            if (target.presses > 0) {
                linesAtKey = lines;
                loop.quit();
            } else if (linesAtPress >= 0 && lines - linesAtPress >= kLimit) {
                loop.quit();
            }
        });
        flood.start();
        press.start(u"xdotool"_s, {u"key"_s, u"a"_s});
        loop.exec();
        flood.stop();
        Set_Log_Sink({});
        QCOMPARE(press.exitCode(), 0);
        QVERIFY2(linesAtKey >= 0, "the key waited until the flood had ended");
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
