// Window placement under a real X server and window manager (Xvfb and
// openbox), where the frame and the minimised state are the window
// manager's: the offscreen platform cannot show either. Skips when the
// programs are not installed.
#include "ini_document.h"
#include "placed_window.h"
#include "win_restorer.h"
#include "x_server.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const STWhatSave kWhat = TWhatSave::size | TWhatSave::location | TWhatSave::state;
const QByteArray kWmReady = "qarn-window-manager-ready";

// An X server and a window manager of our own for the life of the test.
class XSession {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        const QString wm = QStandardPaths::findExecutable(u"openbox"_s);
        if (xvfb.isEmpty() || wm.isEmpty() || QStandardPaths::findExecutable(u"xprop"_s).isEmpty()) {
            m_missing = u"Xvfb, openbox or xprop is not installed"_s;
            return false;
        }
        m_display = startXvfb(m_server, xvfb);
        if (m_display.isEmpty()) {
            m_failure = u"Xvfb did not start: "_s + QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        QDeadlineTimer deadline(60000);  // for a readable failure only
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        m_wm.setProcessEnvironment(env);
        m_wm.setStandardErrorFile(QProcess::nullDevice());
        // The window manager names itself on the root window long before it
        // takes windows in: a window mapped in between may wait unmanaged.
        // Its start-up command runs once it manages windows; that command
        // says so on the window manager's own output, which we read.
        m_wm.start(wm, {u"--startup"_s, u"echo "_s + QString::fromLatin1(kWmReady)});
        while (!m_wmReady && m_wm.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_wm.waitForReadyRead(100);
            while (m_wm.canReadLine()) {
                m_wmReady = m_wmReady || m_wm.readLine().trimmed() == kWmReady;
            }
        }
        if (!m_wmReady) {
            m_failure = u"openbox did not start"_s;
            return false;
        }
        qputenv("DISPLAY", m_display.toLocal8Bit());
        return true;
    }
    ~XSession() {
        for (QProcess* process : {&m_wm, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }
    QString missing() const { return m_missing; }
    QString failure() const { return m_failure; }

    QByteArray property(const QStringList& where, const char* name) const {
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        xprop.setProcessEnvironment(env);
        xprop.start(u"xprop"_s, where + QStringList{QString::fromLatin1(name)});
        xprop.waitForFinished(10000);
        return xprop.readAllStandardOutput();
    }
    // "Iconic" or "Normal": the window manager's word on the window.
    QByteArray wmState(const QWidget& widget) const {
        const QByteArray text = property({u"-id"_s, QString::number(widget.winId())}, "WM_STATE");
        return text.contains("Iconic") ? "Iconic" : text.contains("Normal") ? "Normal" : "";
    }

private:
    QProcess m_server;
    QProcess m_wm;
    QString m_display;
    QString m_missing;
    QString m_failure;
    bool m_wmReady = false;
};

XSession* g_session = nullptr;

}  // namespace

class TestPlacementWm : public QObject {
    Q_OBJECT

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
    }

    // Closed in a state, the window comes back in it, its frame where it was,
    // start after start (no drift by the title bar).
    void comesBackAsItWasClosed_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("wmState");
        QTest::newRow("minimised") << 1 << QByteArray("Iconic");
        QTest::newRow("normal") << 2 << QByteArray("Normal");
    }
    void comesBackAsItWasClosed() {
        QFETCH(int, state);
        QFETCH(QByteArray, wmState);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        IniDocument ini;
        ini.setText(u"[F_Log]\nWidth=433\nHeight=300\nTop=200\nLeft=100\nWindowState="_s + QString::number(state) +
                    u'\n');
        ini.save(path);
        const TWinRestorer store(path, kWhat);
        for (int start = 0; start < 3; ++start) {
            QWidget window;
            window.setObjectName(u"F_Log"_s);
            WidgetPlacement placement(&window);
            store.Restore_Section(nullptr, placement);
            window.resize(433, 300);  // the window lays itself out again before it shows
            window.show();
            QTRY_COMPARE_WITH_TIMEOUT(g_session->wmState(window), wmState, 20000);
            // Saved once the window manager's frame is known to the window.
            QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry().size() != window.size(), 20000);
            QCOMPARE(window.isMinimized(), state == 1);
            store.Save_Section(nullptr, placement);
            const IniDocument saved(path);
            QCOMPARE(saved.value(u"F_Log", u"WindowState"), QString::number(state));
            QCOMPARE(saved.value(u"F_Log", u"Top"), u"200"_s);
            QCOMPARE(saved.value(u"F_Log", u"Left"), u"100"_s);
            QCOMPARE(saved.value(u"F_Log", u"Width"), u"433"_s);
        }
    }
};

int main(int argc, char** argv) {
    XSession session;
    g_session = &session;
    if (session.start()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TestPlacementWm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement_wm.moc"
