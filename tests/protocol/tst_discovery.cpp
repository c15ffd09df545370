// Discovery without sending: the neighbour table and its parsing, the
// confirmation text, the order in which ranges are walked and probes
// started, the bound on probes in flight, closing, and how each family's
// answer is told from a near miss.

#include "discovery_fixtures.h"
#include "dune_device.h"
#include "main_settings.h"
#include "player_discovery.h"
#include "player_emulator.h"
#include "player_entry.h"
#include "protocol_fixtures.h"
#include "request_limits.h"
#include "settings.h"
#include "url_codec.h"
#include "zidoo_device.h"

#include <QTest>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

QString deviceAnswer(emulator::Family family, const QByteArray& target) {
    auto device = emulator::PlayerEmulator::makeDevice(family);
    return answerText(device->answer("GET", target, {}).body);
}

// Only the in-flight bound is set; every other limit keeps the default of TRequestLimits.
TRequestLimits withProbesInFlight(int most) {
    TRequestLimits limits;
    limits.maxDiscoveryProbesInFlight = most;
    return limits;
}

// A discovery on a recording scan that keeps at most eight probes in flight.
struct SmallScan {
    // Members are constructed in declaration order and destroyed in reverse, so scoped exists
    // before discovery is built and outlives it; the bound of eight covers the discovery's whole
    // life.
    ScopedLimits scoped{withProbesInFlight(8)};
    FakeDiscoveryView view;
    RecordingScan* scan = new RecordingScan;
    TPlayerDiscovery discovery{view, scan};

    // Returns references for a structured binding, so tests use view, scan and discovery as locals
    // while SmallScan keeps holding the objects.
    std::tuple<FakeDiscoveryView&, RecordingScan*, TPlayerDiscovery&> parts() { return {view, scan, discovery}; }
};

// The addresses of the local range 10.1.2.0 ... 10.1.2.255, in order.
QStringList localRange() {
    QStringList addresses;
    for (int i = 0; i <= 255; ++i) {
        addresses << u"10.1.2."_s + QString::number(i);
    }
    return addresses;
}

// The expected log lists hold no Module lines, so comparisons run on filtered lines; a test that
// needs a Module line checks the raw list instead.
QStringList withoutModuleLines(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.startsWith(u"Module: "_s)) {
            kept << line;
        }
    }
    return kept;
}

}  // namespace

class TestDiscovery : public QObject {
    Q_OBJECT

private:
    // Shared with the installed fake host; tests change localAddress through it, as settingsRange
    // clears it to leave no local range.
    std::shared_ptr<FakeNetworkHost::State> m_host;

    // Runs the scan, ending the probes in flight each time the walk waits,
    // until the walk is over; checks the bound on every step.
    static void walkThrough(RecordingScan& scan) {
        // The guard caps the loop at 100000 turns, so a walk that never finishes fails on the
        // final QVERIFY instead of hanging. The bound is checked before endAll, when the most
        // probes are in flight.
        for (int guard = 0; guard < 100000 && scan.isActive(); ++guard) {
            QCoreApplication::processEvents();
            QVERIFY(scan.probesInFlight() <= scan.maxInFlight());
            scan.endAll();
        }
        QVERIFY(!scan.isActive());
    }

private Q_SLOTS:
    void init() {
        // Tests write the scan range, n_Main_Close and s_ActivePlayer, and a failed probe writes
        // s_Error_HTTP, so both globals are reset before every test.
        Settings = TSettings();
        Main_Settings = T_Main_Settings();
        m_host = FakeNetworkHost::install();
        m_host->localAddress = u"10.1.2.3"_s;
        // An empty table means any test that installs none starts with no neighbour addresses,
        // which secondClick relies on for its "Interface IP: []" line.
        FakeNeighbourTable::install({});
    }

    void neighbourAddresses_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("addresses");
        // Interface and header lines give nothing, while entries typed dynamic or static do,
        // broadcast and multicast ones included, in table order across both interfaces.
        QTest::newRow("two interfaces") << QStringList{u""_s,
                                                       u"Interface: 192.168.1.5 --- 0xb"_s,
                                                       u"  Internet Address      Physical Address      Type"_s,
                                                       u"  192.168.1.1           00-11-22-33-44-55     dynamic"_s,
                                                       u"  192.168.1.255         ff-ff-ff-ff-ff-ff     static"_s,
                                                       u""_s,
                                                       u"Interface: 10.0.0.5 --- 0xc"_s,
                                                       u"  224.0.0.22            01-00-5e-00-00-16     static"_s}
                                        << QStringList{u"192.168.1.1"_s, u"192.168.1.255"_s, u"224.0.0.22"_s};
        // Lines of blanks or tabs alone give no address.
        QTest::newRow("blank lines") << QStringList{u""_s, u"   "_s, u"\t"_s} << QStringList{};
        // The ip neigh layout has no dynamic or static word, so its line is skipped; the next row
        // keeps the same IPv6 address in the arp layout, so the address form itself is not
        // checked.
        QTest::newRow("ip neigh form of IPv6")
            << QStringList{u"fe80::1 dev eth0 lladdr 00:11:22:33:44:55 REACHABLE"_s} << QStringList{};
        QTest::newRow("IPv6 marked dynamic")
            << QStringList{u"  fe80::1   00-11-22-33-44-55   dynamic"_s} << QStringList{u"fe80::1"_s};
        // A line with the word but nothing before it yields one empty string rather than no entry;
        // the garbage and tab rows expect the same single empty string.
        QTest::newRow("the word alone has no blank") << QStringList{u"  dynamic  "_s} << QStringList{u""_s};
        // Capitalised Dynamic and STATIC do not count, so neither line gives an address.
        QTest::newRow("case matters") << QStringList{u"10.0.0.1  aa-bb  Dynamic"_s, u"10.0.0.2  aa-bb  STATIC"_s}
                                      << QStringList{};
        // No de-duplication: two equal lines give the address twice.
        QTest::newRow("duplicates kept") << QStringList{u"10.0.0.1 a dynamic"_s, u"10.0.0.1 a dynamic"_s}
                                         << QStringList{u"10.0.0.1"_s, u"10.0.0.1"_s};
        QTest::newRow("garbage") << QStringList{u"\u0001\u00ff%%% ???"_s, u"x"_s, u"staticdynamic"_s}
                                 << QStringList{u""_s};
        QTest::newRow("tab before the word") << QStringList{u"10.0.0.3\tdynamic"_s} << QStringList{u""_s};
    }
    void neighbourAddresses() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, addresses);
        // The parser is static, so no view or scan is needed here.
        QCOMPARE(TPlayerDiscovery::neighbourAddresses(lines), addresses);
    }

    // /proc/net/arp rendered so that the same parser reads it: learnt
    // entries "dynamic", permanent ones "static", unresolved ones left out.
    void procNetArpRendering() {
        // Flags 0x2 rows become dynamic and the 0x6 row static; the 0x0 row with a zero hardware
        // address is dropped, as are the row with too few columns and the blank line.
        const QByteArray proc =
            "IP address       HW type     Flags       HW address            Mask     Device\n"
            "192.168.1.1      0x1         0x2         00:11:22:33:44:55     *        eth0\n"
            "192.168.1.77     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
            "10.0.0.9         0x1         0x6         aa:bb:cc:dd:ee:ff     *        wlan0\n"
            "192.168.1.2      0x1         0x2         00:11:22:33:44:66     *        eth0\n"
            "broken row\n"
            "\n";
        const QStringList lines = platform::arpLinesFromProcNetArp(proc);
        // Rows are grouped by device in order of first appearance: both eth0 rows sit under one
        // Interface header although the wlan0 row lies between them, and colons in hardware
        // addresses become dashes.
        QCOMPARE(lines,
                 (QStringList{u""_s, u"Interface: eth0"_s, u"  Internet Address      Physical Address      Type"_s,
                              u"  192.168.1.1           00-11-22-33-44-55     dynamic"_s,
                              u"  192.168.1.2           00-11-22-33-44-66     dynamic"_s, u""_s, u"Interface: wlan0"_s,
                              u"  Internet Address      Physical Address      Type"_s,
                              u"  10.0.0.9              aa-bb-cc-dd-ee-ff     static"_s}));
        QCOMPARE(TPlayerDiscovery::neighbourAddresses(lines),
                 (QStringList{u"192.168.1.1"_s, u"192.168.1.2"_s, u"10.0.0.9"_s}));
        // A header alone and an empty input both give no lines at all, not a bare Interface block.
        QVERIFY(platform::arpLinesFromProcNetArp("IP address HW type Flags HW address Mask Device\n").isEmpty());
        QVERIFY(platform::arpLinesFromProcNetArp({}).isEmpty());
    }

    void confirmationText_data() {
        QTest::addColumn<QStringList>("neighbours");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("scanBegin");
        QTest::addColumn<QString>("scanEnd");
        QTest::addColumn<QString>("text");
        // Each label is padded with ten blanks on both sides and each block ends in CR LF; the
        // whole text ends in a blank and CR LF.
        const QString ten = u"          "_s;
        const QString localBlock = ten + u"Scan Local IP: 10.1.2.0 ... 10.1.2.255"_s + ten + u"\r\n"_s;
        // The interface line carries a count, not the addresses: one neighbour gives [1].
        QTest::newRow("one neighbour") << QStringList{u"10.1.2.9"_s} << u"10.1.2.3"_s << QString() << QString()
                                       << ten + u"Scan Interface IP: [1]"_s + ten + u"\r\n"_s + localBlock + u" \r\n"_s;
        QTest::newRow("no neighbours") << QStringList{} << u"10.1.2.3"_s << QString() << QString()
                                       << localBlock + u" \r\n"_s;
        // Neighbour entries are counted without being checked, duplicates included, so two "a"
        // entries give [2].
        QTest::newRow("settings range") << QStringList{u"a"_s, u"a"_s} << u"10.1.2.3"_s << u"10.0.0.1"_s
                                        << u"10.0.1.2"_s
                                        << ten + u"Scan Interface IP: [2]"_s + ten + u"\r\n"_s + localBlock + ten +
                                               u"Scan Interval IP: 10.0.0.1 ... 10.0.1.2"_s + ten + u"\r\n \r\n"_s;
        // The interval line needs both bounds; with only the begin set it is left out.
        QTest::newRow("only the begin set")
            << QStringList{} << u"10.1.2.3"_s << u"10.0.0.1"_s << QString() << localBlock + u" \r\n"_s;
        QTest::newRow("bounds of other shapes")
            << QStringList{} << u"10.1.2.3"_s << u"1.2.3.4.5"_s << u"10.0"_s
            << localBlock + ten + u"Scan Interval IP: 1.2.3.4 ... 10.0"_s + ten + u"\r\n \r\n"_s;
        // With no local address there is no local block, and with nothing else set the text is
        // only the closing blank and CR LF.
        QTest::newRow("no local address") << QStringList{} << QString() << QString() << QString() << u" \r\n"_s;
    }
    void confirmationText() {
        QFETCH(QStringList, neighbours);
        QFETCH(QString, local);
        QFETCH(QString, scanBegin);
        QFETCH(QString, scanEnd);
        QFETCH(QString, text);
        Settings.s_IP_scan_begin = scanBegin;
        Settings.s_IP_scan_end = scanEnd;
        // The Settings range is written before both calls, so the plan text sees that range.
        QCOMPARE(TPlayerDiscovery::confirmationText(TPlayerDiscovery::planFor(neighbours, local)), text);
    }

    // No: nothing is scanned, the list stays, the pad goes back to digits.
    void answerNo() {
        // One neighbour is installed so the log shows the table was read before the question was
        // answered.
        FakeNeighbourTable::install({u"  10.1.2.9    00-11-22-33-44-55     dynamic"_s});
        LogCapture log;
        FakeDiscoveryView view;
        // answerYes false makes the confirmation answer No.
        view.answerYes = false;
        view.players = {u"Dune [10.0.0.1]"_s};
        // The tag starts at 1 so that the check for 0 afterwards shows a reset really happened.
        view.tag = 1;
        auto* scan = new RecordingScan;
        TPlayerDiscovery discovery(view, scan);
        discovery.scGPB_Available_PlayersClick();
        QCoreApplication::processEvents();
        QCOMPARE(view.asked.size(), 1);
        QCOMPARE(view.players, QStringList{u"Dune [10.0.0.1]"_s});
        // Refresh_Swith is the only view call: no clear, so the old player stays listed.
        QCOMPARE(view.calls, QStringList{u"Refresh_Swith"_s});
        QCOMPARE(view.tag, 0);
        QVERIFY(scan->started.isEmpty());
        // The begin line, the neighbour dump and end are logged even on No, with each neighbour
        // ended by CR LF inside the brackets.
        QCOMPARE(log.lines,
                 (QStringList{u"begin: Local IP:[10.1.2.3]"_s, u"Interface IP: [10.1.2.9\r\n]"_s, u"end"_s}));
    }

    // Neighbour-table addresses, the local /24, the settings range: each a
    // product of octet ranges, four probes per address in their order.
    void scanOrder() {
        // The IPv6 neighbour counts in the interface total but cannot be split into octets, so it
        // logs the 579 error in place of its range and is never probed.
        FakeNeighbourTable::install({u"  10.7.7.7   00-11   dynamic"_s, u"  fe80::1  00-11  static"_s});
        Settings.s_IP_scan_begin = u"10.0.0.1"_s;
        Settings.s_IP_scan_end = u"10.0.1.2"_s;
        TRequestLimits limits;
        limits.maxDiscoveryProbesInFlight = 8;
        ScopedLimits scoped(limits);
        LogCapture log;
        FakeDiscoveryView view;
        view.tag = 1;
        // An old entry that a Yes run must clear before scanning.
        view.players = {u"Old [1.1.1.1]"_s};
        auto* scan = new RecordingScan;
        TPlayerDiscovery discovery(view, scan);
        discovery.scGPB_Available_PlayersClick();
        // clear is the first view call, made before any probe ends.
        QCOMPARE(view.calls.value(0), u"clear"_s);
        QVERIFY(view.players.isEmpty());
        walkThrough(*scan);
        QCOMPARE(scan->maxInFlight(), 8);
        // The walk reaches the bound of eight exactly and never goes past it.
        QCOMPARE(scan->peakInFlight(), 8);

        QStringList expected = QStringList{u"10.7.7.7"_s} + localRange();
        expected << u"10.0.0.1"_s << u"10.0.0.2"_s << u"10.0.1.1"_s << u"10.0.1.2"_s;
        QCOMPARE(scan->addresses(), expected);
        // Four probes per address: 1 + 256 + 4 = 261 addresses, 1044 probes.
        QCOMPARE(scan->started.size(), expected.size() * 4);
        // probesOf gives the four expected targets for one address; the first started probes must
        // match them by port, path and route, in the same order.
        const QList<TProbeTarget> first = probesOf(u"10.7.7.7"_s);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(scan->started.at(i).target.port, first.at(i).port);
            QCOMPARE(scan->started.at(i).target.path, first.at(i).path);
            QCOMPARE(scan->started.at(i).target.route, first.at(i).route);
        }
        QCOMPARE(first.at(0).host(), u"10.7.7.7"_s);
        // The first probe uses the default port and the second 11080; the third and fourth are the
        // Zidoo model path and the Zappiti remote command.
        QCOMPARE(first.at(1).host(), u"10.7.7.7:11080"_s);
        QCOMPARE(first.at(2).path, u"/ZidooControlCenter/getModel"_s);
        QCOMPARE(first.at(3).path, u"/remoteCmd?command="_s);

        // Each range logs a Scan IP line and an end, a neighbour range spanning one address; the
        // last end closes the run as a whole.
        QCOMPARE(withoutModuleLines(log.lines),
                 (QStringList{u"begin: Local IP:[10.1.2.3]"_s, u"Interface IP: [10.7.7.7\r\nfe80::1\r\n]"_s,
                              u"Interface IP: [2]"_s, u"Scan IP: [10.7.7.7...10.7.7.7]"_s, u"end"_s,
                              u"Error: [579] [540] ['fe80::1' is not four dot-separated numbers]"_s,
                              u"Scan Local IP: [10.1.2.0]...[10.1.2.255]"_s, u"Scan IP: [10.1.2.0...10.1.2.255]"_s,
                              u"end"_s, u"Scan Interval IP: [10.0.0.1]...[10.0.1.2]"_s,
                              u"Scan IP: [10.0.0.1...10.0.1.2]"_s, u"end"_s, u"end"_s}));
        // After the run the tag is back to 0 and the last view call is Refresh_Swith.
        QCOMPARE(view.tag, 0);
        QCOMPARE(view.calls.last(), u"Refresh_Swith"_s);
    }

    // The log window pumps the event loop in every line it shows. Whatever
    // runs then cannot skip, repeat or cut a range: here a probe ends and the
    // loop turns in every line, the walk's own and its caller's included.
    void probeEndsInEveryLogLine() {
        FakeNeighbourTable::install({u"  10.7.7.7   00-11   dynamic"_s, u"  10.7.7.8   00-11   dynamic"_s,
                                     u"  10.1.2.200   00-11   dynamic"_s});
        Settings.s_IP_scan_begin = u"10.0.0.1"_s;
        Settings.s_IP_scan_end = u"10.0.1.2"_s;
        SmallScan small;
        auto&& [view, scan, discovery] = small.parts();
        QStringList lines;
        // Ending one probe and pumping events in each line lets the walk resume inside the logging
        // call; the probed addresses must still equal a plain walk's.
        Set_Log_Sink([&lines, scan](const QString& line) {
            lines << line;
            scan->endOne();
            QCoreApplication::processEvents();
        });
        discovery.scGPB_Available_PlayersClick();
        walkThrough(*scan);
        Set_Log_Sink({});

        QStringList expected = QStringList{u"10.7.7.7"_s, u"10.7.7.8"_s, u"10.1.2.200"_s} + localRange();
        expected << u"10.0.0.1"_s << u"10.0.0.2"_s << u"10.0.1.1"_s << u"10.0.1.2"_s;
        // probedAddresses lists addresses as they are probed, so a skip or repeat caused by
        // re-entry would show here.
        QCOMPARE(scan->probedAddresses(), expected);
        QCOMPARE(withoutModuleLines(lines),
                 (QStringList{u"begin: Local IP:[10.1.2.3]"_s, u"Interface IP: [10.7.7.7\r\n10.7.7.8\r\n10.1.2.200\r\n]"_s,
                              u"Interface IP: [3]"_s, u"Scan IP: [10.7.7.7...10.7.7.7]"_s, u"end"_s,
                              u"Scan IP: [10.7.7.8...10.7.7.8]"_s, u"end"_s, u"Scan IP: [10.1.2.200...10.1.2.200]"_s,
                              u"end"_s, u"Scan Local IP: [10.1.2.0]...[10.1.2.255]"_s,
                              u"Scan IP: [10.1.2.0...10.1.2.255]"_s, u"end"_s,
                              u"Scan Interval IP: [10.0.0.1]...[10.0.1.2]"_s, u"Scan IP: [10.0.0.1...10.0.1.2]"_s,
                              u"end"_s, u"end"_s}));
        QVERIFY(lines.contains(u"Module: get_APort[20]"_s));  // lines in the middle of a range pumped too
    }

    // A second "+" answered Yes inside a line of the running scan: the
    // running scan ends there, with its "end", and the new one scans every
    // range whole; nothing of the old one goes on.
    void secondClickInsideALogLine() {
        FakeNeighbourTable::install({u"  10.7.7.7   00-11   dynamic"_s});
        SmallScan small;
        auto&& [view, scan, discovery] = small.parts();
        QStringList lines;
        bool clicked = false;
        Set_Log_Sink([&](const QString& line) {
            lines << line;
            // Clicks once only, on the first local-range header, which the first run logs before
            // probing any local address.
            if (!clicked && line.startsWith(u"Scan Local IP"_s)) {
                clicked = true;
                discovery.scGPB_Available_PlayersClick();
            }
        });
        discovery.scGPB_Available_PlayersClick();
        walkThrough(*scan);
        Set_Log_Sink({});

        // The neighbour is probed by both runs but the local range only once, because the first
        // run ended at its local header.
        QCOMPARE(scan->probedAddresses(), QStringList({u"10.7.7.7"_s, u"10.7.7.7"_s}) + localRange());
        const QStringList begin{u"begin: Local IP:[10.1.2.3]"_s, u"Interface IP: [10.7.7.7\r\n]"_s};
        // The second run's begin lines come before the first run's end, because the first run ends
        // on the Yes inside the second click.
        QCOMPARE(withoutModuleLines(lines),
                 QStringList() << begin << u"Interface IP: [1]"_s << u"Scan IP: [10.7.7.7...10.7.7.7]"_s << u"end"_s
                               << u"Scan Local IP: [10.1.2.0]...[10.1.2.255]"_s
                               // the second click; the first run ends on its Yes
                               << begin << u"end"_s << u"Interface IP: [1]"_s << u"Scan IP: [10.7.7.7...10.7.7.7]"_s
                               << u"end"_s << u"Scan Local IP: [10.1.2.0]...[10.1.2.255]"_s
                               << u"Scan IP: [10.1.2.0...10.1.2.255]"_s << u"end"_s << u"end"_s);
        // Each Yes clears the list, so clear is called twice.
        QCOMPARE(view.calls.count(u"clear"_s), 2);
    }

    void settingsRange_data() {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("error");  // the 579 line, or empty
        // The fourth octet goes from 250 down to 5, so the product is empty: nothing is probed and
        // no error is logged.
        QTest::newRow("fourth octet runs backwards")
            << u"192.168.1.250"_s << u"192.168.2.5"_s << QStringList{} << QString();
        QTest::newRow("a product, not an interval")
            << u"10.0.0.1"_s << u"10.0.1.2"_s << QStringList{u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.1.1"_s, u"10.0.1.2"_s}
            << QString();
        QTest::newRow("one address") << u"10.0.0.9"_s << u"10.0.0.9"_s << QStringList{u"10.0.0.9"_s} << QString();
        // A malformed bound logs one 579 error and probes nothing; a wrong part count quotes the
        // whole bound, a bad number quotes only that part.
        QTest::newRow("three parts") << u"10.0.0"_s << u"10.0.0.5"_s << QStringList{}
                                     << u"Error: [579] [540] ['10.0.0' is not four dot-separated numbers]"_s;
        QTest::newRow("five parts") << u"10.0.0.1"_s << u"10.0.0.5.6"_s << QStringList{}
                                    << u"Error: [579] [540] ['10.0.0.5.6' is not four dot-separated numbers]"_s;
        QTest::newRow("no number") << u"10.0.x.1"_s << u"10.0.0.5"_s << QStringList{}
                                   << u"Error: [579] [540] ['x' is not a valid integer value]"_s;
        QTest::newRow("empty part") << u"10..0.1"_s << u"10.0.0.5"_s << QStringList{}
                                    << u"Error: [579] [540] ['' is not a valid integer value]"_s;
        // Octets are checked against 0..255 after parsing, so 300, 256 and -1 fail on range while
        // 255 passes.
        QTest::newRow("beyond an octet") << u"10.0.0.1"_s << u"10.0.0.300"_s << QStringList{}
                                         << u"Error: [579] [540] ['300' is not a number from 0 to 255]"_s;
        QTest::newRow("256") << u"10.0.0.254"_s << u"10.0.0.256"_s << QStringList{}
                             << u"Error: [579] [540] ['256' is not a number from 0 to 255]"_s;
        QTest::newRow("below an octet") << u"10.0.0.-1"_s << u"10.0.0.1"_s << QStringList{}
                                        << u"Error: [579] [540] ['-1' is not a number from 0 to 255]"_s;
        QTest::newRow("255 is an octet") << u"10.0.0.254"_s << u"10.0.0.255"_s
                                         << QStringList{u"10.0.0.254"_s, u"10.0.0.255"_s} << QString();
        // With only the end set there is no settings range and no error, just as only the begin
        // leaves out the interval line in the text test.
        QTest::newRow("only the end set") << QString() << u"10.0.0.5"_s << QStringList{} << QString();
    }
    void settingsRange() {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QStringList, addresses);
        QFETCH(QString, error);
        m_host->localAddress.clear();  // no local range: the settings range alone
        Settings.s_IP_scan_begin = begin;
        Settings.s_IP_scan_end = end;
        LogCapture log;
        FakeDiscoveryView view;
        auto* scan = new RecordingScan;
        TPlayerDiscovery discovery(view, scan);
        discovery.scGPB_Available_PlayersClick();
        walkThrough(*scan);
        QCOMPARE(scan->addresses(), addresses);
        // Exactly the expected error line is logged, or none at all when the row gives an empty
        // error.
        QCOMPARE(log.startingWith(u"Error: "_s), error.isEmpty() ? QStringList{} : QStringList{error});
        QCOMPARE(log.lines.last(), u"end"_s);  // the run ends in every case
    }

    // Closing stops the walk at its next address; stop() drops what is in
    // flight, and a late end of a dropped probe delivers nothing.
    void closingDuringScan() {
        TRequestLimits limits;
        limits.maxDiscoveryProbesInFlight = 8;
        ScopedLimits scoped(limits);
        LogCapture log;
        FakeDiscoveryView view;
        auto* scan = new RecordingScan;
        TPlayerDiscovery discovery(view, scan);
        int answers = 0;
        // Counts every answered signal, so that a dropped probe can be shown to deliver none.
        connect(scan, &TPlayerScan::answered, this, [&answers]() { ++answers; });
        discovery.scGPB_Available_PlayersClick();
        QTRY_COMPARE(scan->started.size(), 8);
        // Ending all eight frees every slot; the count staying at eight shows no probe started
        // once the flag was set.
        Settings.n_Main_Close = 1;
        scan->endAll();
        QTRY_VERIFY(!scan->isActive());
        QCOMPARE(scan->started.size(), 8);

        // The flag is cleared so the same discovery can run again, and the new run starts eight
        // more probes.
        Settings.n_Main_Close = 0;
        discovery.scGPB_Available_PlayersClick();
        QTRY_COMPARE(scan->started.size(), 16);
        // The id of a probe still in flight, kept so it can be answered after stop.
        const quint64 late = scan->inFlight.first();
        log.lines.clear();
        // stop runs while probes are in flight, so at least one abort must be counted.
        discovery.stop();
        QVERIFY(!scan->isActive());
        QCOMPARE(log.lines, QStringList{u"end"_s});  // the run's end, also on this road
        QVERIFY(scan->aborted >= 1);
        // A valid Zappiti answer for the dropped id is ignored: no answered signal, no new probe,
        // no player.
        scan->answer(late, deviceAnswer(emulator::Family::Zappiti, "/remoteCmd?command="));
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
        QCOMPARE(scan->started.size(), 16);
        QVERIFY(view.players.isEmpty());
    }

    // The window closes inside a line the walk logs in the middle of a
    // range (the log window pumps there): nothing is started afterwards and
    // nothing stays in flight, so closing waits for no probe.
    void closingInsideALogLine() {
        SmallScan small;
        auto&& [view, scan, discovery] = small.parts();
        qsizetype startedAtClose = -1;
        Set_Log_Sink([&](const QString& line) {
            // The first get_APort Module line comes from inside a range, where the walk pauses in
            // the middle of its work.
            if (startedAtClose < 0 && line.startsWith(u"Module: get_APort"_s)) {
                Settings.n_Main_Close = 1;  // as the window's closing does
                // Both the flag and stop are set from inside the log call; the walk must then
                // start nothing further and leave nothing in flight.
                discovery.stop();
                startedAtClose = scan->started.size();
            }
        });
        discovery.scGPB_Available_PlayersClick();
        walkThrough(*scan);
        Set_Log_Sink({});
        Settings.n_Main_Close = 0;
        // Probes had already started before the close, so the checks below test stopping rather
        // than never starting.
        QVERIFY(startedAtClose > 0);
        QCOMPARE(scan->started.size(), startedAtClose);
        QCOMPARE(scan->probesInFlight(), 0);
        QVERIFY(scan->inFlight.isEmpty());
    }

    // A second click during a scan asks again: No lets it go on, Yes starts afresh.
    void secondClick() {
        SmallScan small;
        auto&& [view, scan, discovery] = small.parts();
        discovery.scGPB_Available_PlayersClick();
        QTRY_COMPARE(scan->started.size(), 8);
        view.answerYes = false;
        // No keeps the running scan active, though the question was still asked.
        discovery.scGPB_Available_PlayersClick();
        QVERIFY(scan->isActive());
        scan->endAll();
        QTRY_COMPARE(scan->started.size(), 16);
        // The run goes on where it left off: the ninth probe is on the third address, 10.1.2.2.
        QCOMPARE(scan->started.at(8).target.address, u"10.1.2.2"_s);

        view.answerYes = true;
        LogCapture log;
        discovery.scGPB_Available_PlayersClick();
        QTRY_COMPARE(scan->started.size(), 24);
        QCOMPARE(scan->started.at(16).target.address, u"10.1.2.0"_s);
        QCOMPARE(view.asked.size(), 3);
        // The first run ends on the Yes with its "end", before the new one.
        QCOMPARE(withoutModuleLines(log.lines),
                 (QStringList{u"begin: Local IP:[10.1.2.3]"_s, u"Interface IP: []"_s, u"end"_s,
                              u"Interface IP: [0]"_s, u"Scan Local IP: [10.1.2.0]...[10.1.2.255]"_s,
                              u"Scan IP: [10.1.2.0...10.1.2.255]"_s}));
    }

    // The bound follows the limit of open files, keeping a share of it for
    // the rest of the program, up to the ceiling.
    void probeBound_data() {
        QTest::addColumn<int>("openFiles");
        QTest::addColumn<int>("bound");
        // 1024 files give 896 probes, keeping an eighth (128) for the rest; 2048 gives 1792 the
        // same way.
        QTest::newRow("old default limit") << 1024 << 896;
        QTest::newRow("an eighth kept") << 2048 << 1792;
        // A very high limit is capped at the default maximum, as is the file count that
        // discoveryFilesWanted reports.
        QTest::newRow("up to the ceiling") << 1048576 << TRequestLimits().maxDiscoveryProbesInFlight;
        QTest::newRow("what the ceiling asks for") << discoveryFilesWanted()
                                                   << TRequestLimits().maxDiscoveryProbesInFlight;
        // A limit of only 100 files still gives a bound of 4.
        QTest::newRow("hardly any files") << 100 << 4;
    }
    void probeBound() {
        QFETCH(int, openFiles);
        QFETCH(int, bound);
        QCOMPARE(discoveryProbeBound(openFiles), bound);
    }

    void identification_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");  // empty: no player
        using emulator::Family;
        // Real answers from the emulator for each family's probe path, reused across rows.
        const QString duneStatus = deviceAnswer(Family::Dune, "/cgi-bin/do?cmd=status");
        const QString zidooModel = deviceAnswer(Family::Zidoo, "/ZidooControlCenter/getModel");
        const QString zappitiRemote = deviceAnswer(Family::Zappiti, "/remoteCmd?command=");
        // An entry reads family, name, then the host in brackets, with a port shown only when the
        // answering host had one.
        QTest::newRow("Dune on 80") << int(rrDuneStatus) << u"http://127.0.0.5"_s << duneStatus
                                    << u"Dune Dune HD Pro 4K II [127.0.0.5]"_s;
        QTest::newRow("Dune on 11080") << int(rrDuneStatus) << u"http://127.0.0.5:11080"_s << duneStatus
                                       << u"Dune Dune HD Pro 4K II [127.0.0.5:11080]"_s;
        // Without a product_name the entry is the bare family with the address.
        QTest::newRow("Dune without a product name")
            << int(rrDuneStatus) << u"http://127.0.0.5"_s << u"<param name=\"protocol_version\" value=\"4\"/>\r\n"_s
            << u"Dune [127.0.0.5]"_s;
        // A name may not redirect the polls nor split the entry: brackets,
        // "|" and control characters go, and the address is the one answered on.
        const auto duneNamed = [](const QString& name) -> QString {
            return u"<param name=\"product_name\" value=\""_s + name +
                   u"\"/>\r\n<param name=\"protocol_version\" value=\"4\"/>\r\n"_s;
        };
        // Brackets and "|" are dropped from the name without adding blanks, so the name can
        // neither close the address bracket nor start a second entry; the address stays the one
        // answered on.
        QTest::newRow("Dune naming another address")
            << int(rrDuneStatus) << u"http://127.0.1.5"_s
            << duneNamed(u"Evil [127.0.0.9:8080]|Dune Fake [127.0.0.8]"_s)
            << u"Dune Evil 127.0.0.9:8080Dune Fake 127.0.0.8 [127.0.1.5]"_s;
        // A name left empty after cleaning gives the bare family entry.
        QTest::newRow("Dune name of brackets only")
            << int(rrDuneStatus) << u"http://127.0.1.5:11080"_s << duneNamed(u" [ ] | "_s)
            << u"Dune [127.0.1.5:11080]"_s;
        // Tab, bell, the direction override and the line separator are removed, not turned into
        // blanks, so Bad, tab, Box joins into BadBox.
        QTest::newRow("Dune name with control and format characters")
            << int(rrDuneStatus) << u"http://127.0.1.5"_s << duneNamed(u"Bad\tBox\u202E\u0007\u2028 2"_s)
            << u"Dune BadBox 2 [127.0.1.5]"_s;
        // A 500-character name is cut to kMaxReportedNameLength characters.
        QTest::newRow("Dune name too long")
            << int(rrDuneStatus) << u"http://127.0.1.5"_s << duneNamed(QString(500, u'x'))
            << QString(u"Dune "_s + QString(kMaxReportedNameLength, u'x') + u" [127.0.1.5]"_s);
        // An empty protocol_version makes the answer a miss even with a product name.
        QTest::newRow("Dune without protocol_version")
            << int(rrDuneStatus) << u"http://127.0.0.5"_s
            << u"<param name=\"product_name\" value=\"X\"/>\r\n<param name=\"protocol_version\" value=\"\"/>\r\n"_s
            << QString();
        // An HTML page containing both words without the param lines is a miss too.
        QTest::newRow("HTML page on 80") << int(rrDuneStatus) << u"http://127.0.0.5"_s
                                         << u"<html><body>protocol_version product_name</body></html>\r\n"_s
                                         << QString();
        // One family's answer on another family's route is a miss; the Zidoo port row below checks
        // the reverse.
        QTest::newRow("Zidoo answer on a Dune port")
            << int(rrDuneStatus) << u"http://127.0.0.5"_s << zidooModel << QString();
        QTest::newRow("empty Dune answer") << int(rrDuneStatus) << u"http://127.0.0.5"_s << QString() << QString();
        QTest::newRow("Zidoo") << int(rrZidooStatus) << u"http://127.0.0.7:9529"_s << zidooModel
                               << u"Zidoo Z9X [127.0.0.7:9529]"_s;
        QTest::newRow("Zidoo naming another address")
            << int(rrZidooStatus) << u"http://127.0.1.7:9529"_s
            << u"{\"status\":200,\"model\":\"Z9 [127.0.0.9]|x\",\"firmware\":\"1.0\"}\r\n"_s
            << u"Zidoo Z9 127.0.0.9x [127.0.1.7:9529]"_s;
        // A Zidoo answer needs the firmware key, but an empty firmware value is enough.
        QTest::newRow("Zidoo without firmware") << int(rrZidooStatus) << u"http://127.0.0.7:9529"_s
                                                << u"{\"status\":200,\"model\":\"Z9X\"}\r\n"_s << QString();
        QTest::newRow("Zidoo with an empty firmware text")
            << int(rrZidooStatus) << u"http://127.0.0.7:9529"_s
            << u"{\"status\":200,\"model\":\"Z9X\",\"firmware\":\"\"}\r\n"_s << u"Zidoo Z9X [127.0.0.7:9529]"_s;
        QTest::newRow("Dune answer on the Zidoo port")
            << int(rrZidooStatus) << u"http://127.0.0.7:9529"_s << duneStatus << QString();
        QTest::newRow("Zappiti") << int(rrZappitiStatus) << u"http://127.0.0.9:8080"_s << zappitiRemote
                                 << u"Zappiti [127.0.0.9:8080]"_s;
        // Quotes and blanks around remote are tolerated, but the value is matched
        // case-sensitively, as the capitals row shows.
        QTest::newRow("Zappiti quoted and padded")
            << int(rrZappitiStatus) << u"http://127.0.0.9:8080"_s << u"response_type: \"remote\" ,x:1"_s
            << u"Zappiti [127.0.0.9:8080]"_s;
        // Zappiti's status answer is not its remote answer, so it is a miss.
        QTest::newRow("Zappiti status, not remote") << int(rrZappitiStatus) << u"http://127.0.0.9:8080"_s
                                                    << deviceAnswer(Family::Zappiti, "/zpt?q=status") << QString();
        QTest::newRow("Zappiti in capitals")
            << int(rrZappitiStatus) << u"http://127.0.0.9:8080"_s << u"response_type:Remote,"_s << QString();
        // A host with nothing after the scheme gives no entry; the checks below skip the log and
        // settings for this row.
        QTest::newRow("host of nothing but the scheme")
            << int(rrZappitiStatus) << u"http://"_s << zappitiRemote << QString();
    }
    void identification() {
        QFETCH(int, route);
        QFETCH(QString, host);
        QFETCH(QString, text);
        QFETCH(QString, entry);
        Settings.s_ActivePlayer = u"Before"_s;
        LogCapture log;
        FakeDiscoveryView view;
        auto* scan = new RecordingScan;
        TPlayerDiscovery discovery(view, scan);
        // The answered signal is emitted by hand, so no walk runs and only identification is
        // tested.
        Q_EMIT scan->answered(route, host, text);
        QCOMPARE(view.players, entry.isEmpty() ? QStringList{} : QStringList{entry});
        // A miss leaves the log empty and the active player at "Before".
        if (entry.isEmpty() && host != u"http://"_s) {
            QVERIFY(log.lines.isEmpty());  // a miss changes nothing and logs nothing
            QCOMPARE(Settings.s_ActivePlayer, u"Before"_s);
        } else if (!entry.isEmpty()) {
            // A find logs a single Status line and becomes the active player.
            QCOMPARE(log.lines, QStringList{u"Status: ["_s + entry + u']'});
            QCOMPARE(Settings.s_ActivePlayer, entry);
            // Polled where it answered.
            QCOMPARE(u"http://"_s + Host_From_Player(entry), host);
        }
    }

    // The same player twice is listed once; every find logs its line; the
    // alphabetically first entry is the active player after the run.
    void duplicatesAndActivePlayer() {
        LogCapture log;
        FakeDiscoveryView view;
        auto* scan = new RecordingScan;
        TPlayerDiscovery discovery(view, scan);
        const QString zidoo = deviceAnswer(emulator::Family::Zidoo, "/ZidooControlCenter/getModel");
        const QString dune = deviceAnswer(emulator::Family::Dune, "/cgi-bin/do?cmd=status");
        // The per-family status methods are called directly, with no scan involved.
        discovery.ZippitiStatus(u"http://127.0.0.9:8080"_s, u"response_type:remote,"_s);
        discovery.ZidooStatus(u"http://127.0.0.7:9529"_s, zidoo);
        // The same Zidoo answer twice from the same host is listed once.
        discovery.ZidooStatus(u"http://127.0.0.7:9529"_s, zidoo);
        // The same Dune on two ports gives two entries, since the entry's address includes the
        // port.
        discovery.DuneStatus(u"http://127.0.0.5:11080"_s, dune);
        discovery.DuneStatus(u"http://127.0.0.5"_s, dune);
        // The list is sorted: the :11080 entry comes before the bare one because ':' sorts before
        // ']'; then Dune, Zappiti and Zidoo follow alphabetically.
        QCOMPARE(view.players,
                 (QStringList{u"Dune Dune HD Pro 4K II [127.0.0.5:11080]"_s, u"Dune Dune HD Pro 4K II [127.0.0.5]"_s,
                              u"Zappiti [127.0.0.9:8080]"_s, u"Zidoo Z9X [127.0.0.7:9529]"_s}));
        QCOMPARE(Settings.s_ActivePlayer, view.players.first());
        // Five finds give five Status lines and five Change_Players 0 calls, the duplicate Zidoo
        // included.
        QCOMPARE(log.startingWith(u"Status: ["_s).size(), 5);
        QCOMPARE(view.calls.count(u"Change_Players 0"_s), 5);
    }

    // A probe that got no answer leaves "5010", as every failed request does.
    void failedProbeLeavesItsCode() {
        FakeDiscoveryView view;
        auto* scan = new RecordingScan;
        TPlayerDiscovery discovery(view, scan);
        discovery.scGPB_Available_PlayersClick();
        // Waits until a probe is in flight, so endAll ends at least one without an answer.
        QTRY_VERIFY(!scan->inFlight.isEmpty());
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
        scan->endAll();
        // Ending a probe with no answer writes 5010 into Main_Settings.s_Error_HTTP.
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5010"_s);
        // stop ends the rest of the walk before the discovery goes out of scope.
        discovery.stop();
    }
};

// Runs the tests under a QCoreApplication, whose event loop processEvents and the QTRY macros
// need.
QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
