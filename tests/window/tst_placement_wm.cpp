// Window placement under a real X server and window manager (Xvfb and
// openbox), where the frame and the minimised state are the window
// manager's: the offscreen platform cannot show either. Skips when the
// programs are not installed.
#include "ini_document.h"
#include "placed_window.h"
#include "win_restorer.h"
#include "x_server.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const STWhatSave kWhat = TWhatSave::size | TWhatSave::location | TWhatSave::state;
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
    XSession session({u"xprop"_s});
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
