// The "+" button on the real main window: its Yes/No question, No, and, in
// the test command's private network namespace only, whole scans of
// 127.0.0.0/24 with emulated players on the real probe ports.

#include "control_pad.h"
#include "discovery_controller.h"
#include "discovery_fixtures.h"
#include "log_window.h"
#include "pad_button.h"
#include "player_emulator.h"
#include "protocol_fixtures.h"
#include "settings_tab.h"
#include "tag.h"
#include "transport.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;
using emulator::Family;
using emulator::Fault;
using emulator::PlayerEmulator;

namespace {

constexpr int kWait = 15000;

// Only the loopback interface: the test command's own network namespace,
// where probing 127.0.0.0/24 reaches nothing but the emulators.
bool inPrivateNamespace() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            return false;
        }
    }
    return !interfaces.isEmpty();
}

struct Listener {
    Family family;
    const char* address;
    quint16 port;
    Fault::Kind fault = Fault::None;
};

// Emulated players listening where `listeners` say; empty when a port cannot be had.
std::vector<std::unique_ptr<PlayerEmulator>> listenAll(const QList<Listener>& listeners) {
    std::vector<std::unique_ptr<PlayerEmulator>> players;
    for (const Listener& listener : listeners) {
        players.push_back(std::make_unique<PlayerEmulator>(listener.family));
        if (!players.back()->listen(QHostAddress(QString::fromLatin1(listener.address)), listener.port)) {
            return {};
        }
        Fault fault;
        fault.kind = listener.fault;
        fault.garbageBytes = 4096;
        players.back()->setFault(fault);
    }
    return players;
}

QStringList items(const QComboBox* box) {
    QStringList result;
    for (int i = 0; i < box->count(); ++i) {
        result << box->itemText(i);
    }
    return result;
}

}  // namespace

class TestDiscoveryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::unique_ptr<TF_Main_Control> m_window;
    std::shared_ptr<FakeNetworkHost::State> m_host;
    QString m_ini;

    void start(const QString& players, const QString& active, const QString& showNumber = u"Off"_s) {
        fixture::writeFile(m_ini, (u"[Players]\nPlayers="_s + players + u"\nActive_Player="_s + active +
                                   u"\n[Settings]\nShow_Number="_s + showNumber + u'\n')
                                      .toUtf8());
        m_window = fixture::startWindow(m_ini);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    QComboBox* playerList() const { return m_window->settingsTab()->scCB_Player; }
    QPushButton* plus() const { return m_window->settingsTab()->scGPB_Available_Players; }
    void answerWith(QMessageBox::StandardButton button, QStringList* asked = nullptr) {
        m_window->discovery()->setConfirmation([button, asked](const QString& text) {
            if (asked) {
                *asked << text;
            }
            return button;
        });
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        m_ini = fixture::placeProgram(*m_home, u"someone"_s);
        m_host = FakeNetworkHost::install();
        m_host->localAddress = u"127.0.0.1"_s;
        FakeNeighbourTable::install({});
    }
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        Set_Log_Sink({});
        m_home.reset();
    }

    // The question is a real Yes/No message box with the run's text.
    void questionIsAYesNoBox_data() {
        QTest::addColumn<int>("press");
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
    }
    void questionIsAYesNoBox() {
        QFETCH(int, press);
        start(u"Dune"_s, u"Dune"_s);
        const QString text = u"          Scan Local IP: 127.0.0.0 ... 127.0.0.255          \r\n \r\n"_s;
        QString shown;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, this, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            buttons = box->standardButtons();
            icon = box->icon();
            box->button(static_cast<QMessageBox::StandardButton>(press))->click();
        });
        QCOMPARE(DiscoveryController::askUser(m_window.get(), text), static_cast<QMessageBox::StandardButton>(press));
        QCOMPARE(shown, text);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(icon, QMessageBox::Question);
    }

    // No: the list stays, nothing is sent, the pad shows digits again.
    void answerNo() {
        start(u"Zidoo Z9X [127.0.0.7:9529]|Dune [127.0.0.5]"_s, u"Dune [127.0.0.5]"_s, u"On"_s);
        PadButton* modeSwitch = m_window->pad()->scGPB_Switch;
        QCOMPARE(tagOf(modeSwitch), 1);
        QStringList asked;
        answerWith(QMessageBox::No, &asked);
        QTest::mouseClick(plus(), Qt::LeftButton);
        QCOMPARE(asked, QStringList{u"          Scan Local IP: 127.0.0.0 ... 127.0.0.255          \r\n \r\n"_s});
        QCOMPARE(items(playerList()), (QStringList{u"Dune [127.0.0.5]"_s, u"Zidoo Z9X [127.0.0.7:9529]"_s}));
        QVERIFY(!m_window->discovery()->discovery().isScanning());
        QCOMPARE(tagOf(modeSwitch), 0);
        QCOMPARE(modeSwitch->text(), u"Players"_s);
    }

    // A whole run over 127.0.0.0/24: every family found on its real port, a
    // Dune HD player on 80 and 11080 twice, a player in the neighbour table
    // and the local range once, near misses ignored; the alphabetically
    // first entry is active afterwards.
    void wholeScan() {
        if (!inPrivateNamespace()) {
            QSKIP("scans 127.0.0.0/24 only inside the test command's private network namespace");
        }
        const std::vector<std::unique_ptr<PlayerEmulator>> players = listenAll(
            {{Family::Dune, "127.0.0.5", 80},       {Family::Dune, "127.0.0.5", 11080},
             {Family::Zidoo, "127.0.0.7", 9529},    {Family::Zappiti, "127.0.0.9", 8080},
             {Family::Zappiti, "127.0.0.11", 80},   {Family::Zidoo, "127.0.0.12", 9529, Fault::Garbage},
             {Family::Dune, "127.0.0.13", 11080, Fault::HttpError}});
        if (players.empty()) {
            QSKIP("cannot listen on the real probe ports here");
        }
        FakeNeighbourTable::install({u"Interface: lo"_s, u"  127.0.0.7     00-00-00-00-00-00     dynamic"_s});
        start(u"Old [127.0.9.1]"_s, u"Old [127.0.9.1]"_s, u"On"_s);
        QStringList log;
        Set_Log_Sink([&log](const QString& line) { log << line; });
        answerWith(QMessageBox::Yes);
        QTest::mouseClick(plus(), Qt::LeftButton);
        QVERIFY(m_window->discovery()->discovery().isScanning());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->discovery()->discovery().isScanning(), kWait);

        const QStringList expected{u"Dune Dune HD Pro 4K II [127.0.0.5:11080]"_s,
                                   u"Dune Dune HD Pro 4K II [127.0.0.5]"_s, u"Zappiti [127.0.0.9:8080]"_s,
                                   u"Zidoo Z9X [127.0.0.7:9529]"_s};
        QCOMPARE(items(playerList()), expected);
        QCOMPARE(Settings.s_ActivePlayer, expected.first());
        QCOMPARE(playerList()->currentText(), expected.first());
        QCOMPARE(log.filter(u"Status: ["_s).size(), 5);  // the Zidoo player answered twice
        QCOMPARE(tagOf(m_window->pad()->scGPB_Switch), 0);
        // Every probe of the run went to its own port in its order.
        QCOMPARE(players.at(0)->requestLines().first(), QByteArray("GET /cgi-bin/do?cmd=status HTTP/1.1"));
        QCOMPARE(players.at(2)->requestLines().first(), QByteArray("GET /ZidooControlCenter/getModel HTTP/1.1"));
        QCOMPARE(players.at(3)->requestLines().first(), QByteArray("GET /remoteCmd?command= HTTP/1.1"));
        fixture::closeWindow(m_window);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
    }

    // With the real log window shown, which pumps the event loop in every
    // line, one run scans the neighbour table's addresses, the local range
    // and the settings range whole and finds the players of each; the list
    // it found is what the settings keep.
    void wholeScanWithTheLogWindowShown() {
        if (!inPrivateNamespace()) {
            QSKIP("scans 127.0.0.0/24 only inside the test command's private network namespace");
        }
        const std::vector<std::unique_ptr<PlayerEmulator>> players =
            listenAll({{Family::Dune, "127.0.0.5", 80},        // neighbour table and local range
                       {Family::Zidoo, "127.0.0.7", 9529},     // neighbour table and local range
                       {Family::Zappiti, "127.0.0.9", 8080},   // local range
                       {Family::Zidoo, "127.0.2.3", 9529},     // neighbour table only
                       {Family::Zappiti, "127.0.1.5", 8080},   // settings range
                       {Family::Dune, "127.0.1.8", 11080}});  // settings range
        if (players.empty()) {
            QSKIP("cannot listen on the real probe ports here");
        }
        FakeNeighbourTable::install({u"Interface: lo"_s, u"  127.0.0.5     00-00-00-00-00-05     dynamic"_s,
                                     u"  127.0.0.7     00-00-00-00-00-07     dynamic"_s,
                                     u"  127.0.2.3     00-00-00-00-02-03     static"_s});
        fixture::writeFile(m_ini, "[Players]\nPlayers=Old [127.0.9.1]|\nActive_Player=Old [127.0.9.1]\n"
                                  "IP_scan_begin=127.0.1.1\nIP_scan_end=127.0.1.10\n[Settings]\nShow_Log=On\n");
        m_window = fixture::startWindow(m_ini);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(F_Log != nullptr && F_Log->isVisible());
        // Every line still goes through the log window; the test reads them too.
        QStringList log;
        Set_Log_Sink([&log](const QString& line) {
            log << line;
            F_Log->Log(line);
        });
        answerWith(QMessageBox::Yes);
        QTest::mouseClick(plus(), Qt::LeftButton);
        TPlayerScan& scan = m_window->discovery()->discovery().scan();
        QTRY_VERIFY_WITH_TIMEOUT(!scan.isActive(), kWait);

        const QStringList expected{
            u"Dune Dune HD Pro 4K II [127.0.0.5]"_s, u"Dune Dune HD Pro 4K II [127.0.1.8:11080]"_s,
            u"Zappiti [127.0.0.9:8080]"_s,           u"Zappiti [127.0.1.5:8080]"_s,
            u"Zidoo Z9X [127.0.0.7:9529]"_s,         u"Zidoo Z9X [127.0.2.3:9529]"_s};
        QCOMPARE(items(playerList()), expected);
        QCOMPARE(Settings.s_ActivePlayer, expected.first());
        // Every address once per range it lies in, four probes each.
        QCOMPARE(scan.probesStarted(), quint64(4 * (3 + 256 + 10)));
        QStringList runLines;
        for (const QString& line : log) {
            if (line.startsWith(u"Scan "_s) || line.startsWith(u"Interface IP"_s) || line == u"end"_s) {
                runLines << line;
            }
        }
        QCOMPARE(runLines,
                 (QStringList{u"Interface IP: [127.0.0.5\r\n127.0.0.7\r\n127.0.2.3\r\n]"_s, u"Interface IP: [3]"_s,
                              u"Scan IP: [127.0.0.5...127.0.0.5]"_s, u"end"_s, u"Scan IP: [127.0.0.7...127.0.0.7]"_s,
                              u"end"_s, u"Scan IP: [127.0.2.3...127.0.2.3]"_s, u"end"_s,
                              u"Scan Local IP: [127.0.0.0]...[127.0.0.255]"_s, u"Scan IP: [127.0.0.0...127.0.0.255]"_s,
                              u"end"_s, u"Scan Interval IP: [127.0.1.1]...[127.0.1.10]"_s,
                              u"Scan IP: [127.0.1.1...127.0.1.10]"_s, u"end"_s, u"end"_s}));
        fixture::closeWindow(m_window);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(fixture::readFile(m_ini).section(u"Players="_s, 1).section(u'\n', 0, 0), expected.join(u'|') + u'|');
    }

    // Closing the window in the middle of a scan ends it at once.
    void closingDuringScan() {
        if (!inPrivateNamespace()) {
            QSKIP("scans 127.0.0.0/24 only inside the test command's private network namespace");
        }
        PlayerEmulator silent(Family::Dune);  // holds its probes open until the end
        if (!silent.listen(QHostAddress(u"127.0.0.1"_s), 80)) {
            QSKIP("cannot listen on port 80 here");
        }
        Fault fault;
        fault.kind = Fault::NoAnswer;
        silent.setFault(fault);
        start(u"Dune"_s, u"Dune"_s);
        answerWith(QMessageBox::Yes);
        QTest::mouseClick(plus(), Qt::LeftButton);
        TPlayerScan& scan = m_window->discovery()->discovery().scan();
        QTRY_VERIFY(silent.requestCount() > 0);
        QVERIFY(scan.isActive());
        m_window->close();
        QVERIFY(!scan.isActive());
        QCOMPARE(scan.probesInFlight(), 0);
        const quint64 started = scan.probesStarted();
        // The walk's zero-time timer would have had its turns by now.
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(scan.probesStarted(), started);
        m_window.reset();
    }
};

QTEST_MAIN(TestDiscoveryWindow)
#include "tst_discovery_window.moc"
