// What a user sees first: texts that fit their fixed widths at the default
// size, long names cut short with the whole text in a tool tip, the log
// window opened beside the main window, and a plain word when no player is
// set.

#include "control_pad.h"
#include "ini_document.h"
#include "log_placement.h"
#include "log_window.h"
#include "pad_button.h"
#include "player_list.h"
#include "settings_tab.h"
#include "state_view.h"
#include "status_panels.h"
#include "switch_button.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QThread>
#include <QThreadPool>
#include <QWindow>

using namespace Qt::StringLiterals;
using fixture::child;

namespace {

const QString kFourPlayers =
    u"[Players]\n"
    "Players=Dune HD Pro 4K II [127.0.0.1:9]|Zidoo Z9X [127.0.0.1:9529]|Zappiti [127.0.0.1:8080]|"
    "Dune HD Max Vision 4K [127.0.0.1:10]|\n"
    "Active_Player=Dune HD Pro 4K II [127.0.0.1:9]\n"_s;

// The width a line edit gives its text (and its hint).
int textRoom(QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    return contents.width() - 2 * 2;  // the line edit's own side margins
}

}  // namespace

class TestWhatUsersSee : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::unique_ptr<TF_Main_Control> m_window;
    QString m_ini;

    void start(const QString& ini) {
        fixture::writeFile(m_ini, ini.toUtf8());
        m_window = fixture::startWindow(m_ini);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    StatusPanels* statusBar() const { return child<StatusPanels>(m_window.get(), u"scStatusBar"_s); }

private Q_SLOTS:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        // The widths below are those of the face the window asks for.
        QVERIFY2(QFontInfo(QFont(u"DejaVu Sans Condensed"_s)).family() == u"DejaVu Sans Condensed"_s,
                 "DejaVu Sans Condensed is missing: run scripts/install-deps (fonts-dejavu-extra)");
    }
    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        m_ini = fixture::placeProgram(*m_home, u"someone"_s);
    }
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        m_home.reset();
    }

    // At the default size the play states fit the right panel, the key hints
    // the middle one, and the no-player words the left one.
    void statusTextsFit_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("text");
        for (const QString& state : {u"playing"_s, u"paused"_s, u"stopped"_s}) {
            QTest::newRow(qPrintable(state)) << 2 << state;
        }
        for (const QString& hint : {u"Ctrl+Left (-10)"_s, u"Ctrl+Right (+10)"_s, u"Shift+Ctrl+S"_s, u"Edit Text (F2)"_s,
                                    u"Roll up or down"_s, u"Add players"_s}) {
            QTest::newRow(qPrintable(hint)) << 1 << hint;
        }
        QTest::newRow("no player") << 0 << StateView::noPlayerText();
    }
    void statusTextsFit() {
        QFETCH(int, panel);
        QFETCH(QString, text);
        start(kFourPlayers);
        QCOMPARE(m_window->size(), QSize(431, 698));
        statusBar()->setPanelText(panel, text);
        QVERIFY2(statusBar()->panelTextFits(panel),
                 qPrintable(u"%1 px in %2 px"_s.arg(statusBar()->fontMetrics().horizontalAdvance(text))
                                .arg(statusBar()->panelTextRect(panel).width())));
    }

    // A title longer than its panel is cut short; the bar's tool tip shows it whole.
    void longStatusTextIsCutShort() {
        start(kFourPlayers);
        const QString title = u"A Very Long Film Title That Is Longer Than Any Panel Of The Window.mkv"_s;
        statusBar()->setPanelText(0, title);
        QVERIFY(!statusBar()->panelTextFits(0));
        QHelpEvent tip(QEvent::ToolTip, statusBar()->panelTextRect(0).center(),
                       statusBar()->mapToGlobal(statusBar()->panelTextRect(0).center()));
        QCoreApplication::sendEvent(statusBar(), &tip);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), title);
        QToolTip::hideText();
    }

    // Every value field of the log window shows its hint whole, at the
    // window's default width and at its smallest.
    void logFieldHintsFit_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("default") << 433;
        QTest::newRow("smallest") << 420;
    }
    void logFieldHintsFit() {
        QFETCH(int, width);
        start(kFourPlayers + u"[Settings]\nShow_Log=On\n"_s);
        QVERIFY(F_Log != nullptr);
        F_Log->resize(width, F_Log->height());
        QTRY_COMPARE(F_Log->width(), width);
        const QList<QLineEdit*> fields = child<QWidget>(F_Log, u"scGPP_Value"_s)->findChildren<QLineEdit*>();
        QCOMPARE(fields.size(), 19);
        for (QLineEdit* field : fields) {
            const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText());
            QVERIFY2(
                needed <= textRoom(field),
                qPrintable(u"%1: %2 px in %3 px"_s.arg(field->placeholderText()).arg(needed).arg(textRoom(field))));
        }
    }

    // In player mode a key shows its player's name, cut short at the end
    // when it is too long, and the whole entry in its tool tip; the keys
    // beyond the last player stay blank.
    void playerKeys() {
        start(kFourPlayers + u"[Settings]\nShow_Number=On\n"_s);
        m_window->resize(431, 900);
        PadButton* first = child<PadButton>(m_window.get(), u"scB_N_1"_s);
        QTRY_VERIFY(first->isVisible());
        QCOMPARE(first->text(), u"Dune HD Max Vision 4K"_s);
        QCOMPARE(first->toolTip(), u"Dune HD Max Vision 4K [127.0.0.1:10]"_s);
        const QImage drawn = first->grab().toImage();
        QVERIFY(!drawn.isNull());
        QCOMPARE(child<PadButton>(m_window.get(), u"scB_N_5"_s)->text(), QString());
        QCOMPARE(child<PadButton>(m_window.get(), u"scB_N_5"_s)->toolTip(), QString());
        // Back to digits: the keys' own hints come back.
        QTest::mouseClick(m_window->pad()->scGPB_Switch, Qt::LeftButton);
        QCOMPARE(first->text(), u"1 .:/"_s);
        QVERIFY(!first->toolTip().contains(u"127.0.0.1"_s));
    }

    // With no player set the status bar says so and how to add one; choosing
    // a player with an address takes the words back.
    void noPlayerIsSaid() {
        start(u"[Players]\nPlayers=Dune|Dune HD [127.0.0.1:9]|\nActive_Player=Dune\n"_s);
        QCOMPARE(statusBar()->panelText(0), StateView::noPlayerText());
        auto* players = m_window->settingsTab()->scCB_Player;
        const int real = players->findText(u"Dune HD [127.0.0.1:9]"_s);
        QVERIFY(real >= 0);
        m_window->players()->Change_Players(real);
        QCOMPARE(statusBar()->panelText(0), QString());
    }

    // The log window's first place, from the main window and the screen's
    // free area.
    void logPlaceBeside_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("log");
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("place");
        const QRect screen(0, 0, 1920, 1050);
        QTest::newRow("room on the right")
            << QRect(100, 50, 440, 730) << QSize(440, 730) << screen << QRect(540, 50, 440, 730);
        QTest::newRow("no room on the right")
            << QRect(1400, 50, 440, 730) << QSize(440, 730) << screen << QRect(960, 50, 440, 730);
        QTest::newRow("no room on either side")
            << QRect(300, 0, 440, 600) << QSize(440, 600) << QRect(0, 0, 800, 600) << QRect(360, 0, 440, 600);
        QTest::newRow("taller than the screen")
            << QRect(0, 0, 440, 730) << QSize(440, 730) << QRect(0, 0, 1280, 600) << QRect(440, 0, 440, 600);
        QTest::newRow("main window below the bottom")
            << QRect(0, 900, 440, 300) << QSize(440, 730) << screen << QRect(440, 320, 440, 730);
        QTest::newRow("second screen") << QRect(2000, 100, 440, 730) << QSize(440, 730) << QRect(1920, 0, 1280, 1024)
                                       << QRect(2440, 100, 440, 730);
    }
    void logPlaceBeside() {
        QFETCH(QRect, main);
        QFETCH(QSize, log);
        QFETCH(QRect, room);
        QFETCH(QRect, place);
        QCOMPARE(Log_Place_Beside(main, log, room), place);
    }

    // Opened at the start (the log switch saved on) with no saved place, the
    // log window stands beside the main window once that is on the screen,
    // not at the screen's corner; that place is what closing saves.
    void logOpensBesideAtTheStart() {
        start(kFourPlayers + u"[Settings]\nShow_Log=On\n[F_Main_Control]\nLeft=20\nTop=30\n"_s);
        QVERIFY(F_Log != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(F_Log));
        const QRect room = m_window->screen()->availableGeometry();
        const QRect expected = Log_Place_Beside(m_window->frameGeometry(), F_Log->frameGeometry().size(), room);
        QTRY_COMPARE(F_Log->frameGeometry().topLeft(), expected.topLeft());
        QCOMPARE(expected.top(), 30);
        fixture::closeWindow(m_window);
        const IniDocument saved(m_ini);
        QCOMPARE(saved.value(u"F_Log", u"Left"), QString::number(expected.left()));
        QCOMPARE(saved.value(u"F_Log", u"Top"), u"30"_s);
    }

    // The program's icon comes once the window is up, on the main window
    // and on the log window opened at the start with it.
    // The global thread pool, kept to one thread for the first paint, has
    // its limit back then.
    void programIconOnItsWindows() {
        QThreadPool::globalInstance()->setMaxThreadCount(5);
        start(kFourPlayers + u"[Settings]\nShow_Log=On\n"_s);
        QVERIFY(F_Log != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(F_Log));
        const QList<QSize> sizes{QSize(256, 256)};
        QTRY_COMPARE(m_window->windowHandle()->icon().availableSizes(), sizes);
        QCOMPARE(F_Log->windowHandle()->icon().availableSizes(), sizes);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 5);
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }

    // A window closed before its icon came gives the pool its limit back.
    void poolLimitBackWhenClosedEarly() {
        QThreadPool::globalInstance()->setMaxThreadCount(5);
        fixture::writeFile(m_ini, kFourPlayers.toUtf8());
        m_window = fixture::startWindow(m_ini);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 1);
        fixture::closeWindow(m_window);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 5);
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }

    // Opened the first time, with no saved place, the log window stands on
    // the screen, level with the main window, not at the screen's corner.
    void logOpensBesideTheFirstTime() {
        start(kFourPlayers);
        m_window->move(20, 30);
        m_window->settingsTab()->scGPS_Show_Log->setChecked(true);
        QVERIFY(F_Log != nullptr);
        QTRY_VERIFY(F_Log->isVisible());
        const QRect room = m_window->screen()->availableGeometry();
        const QRect expected = Log_Place_Beside(m_window->frameGeometry(), F_Log->frameGeometry().size(), room);
        QCOMPARE(F_Log->frameGeometry().topLeft(), expected.topLeft());
        QVERIFY(room.contains(F_Log->frameGeometry().topLeft()));
        QVERIFY(F_Log->frameGeometry().topLeft() != QPoint(0, 0));
    }
};

QTEST_MAIN(TestWhatUsersSee)
#include "tst_what_users_see.moc"
