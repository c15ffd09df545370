// The discovery probe against an emulated player on 127.0.0.1: the request
// it sends, and what counts as an answer when the player misbehaves.

#include "discovery_probe.h"
#include "player_emulator.h"
#include "player_scan.h"
#include "request_limits.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using emulator::Family;
using emulator::Fault;
using emulator::PlayerEmulator;

namespace {

constexpr int kTimeoutMs = 400;
// For a probe that must succeed: a deadline no loaded machine reaches.
constexpr int kGenerousMs = 20000;
constexpr qint64 kCap = 64 * 1024;

struct Outcome {
    bool finished = false;
    bool succeeded = false;
    QByteArray body;
};

Outcome probe(quint16 port, const QByteArray& target, int deadlineMs = kGenerousMs) {
    TDiscoveryProbe probe(QHostAddress(QHostAddress::LocalHost), port,
                          TDiscoveryProbe::requestFor("127.0.0.1:" + QByteArray::number(port), target), kCap);
    QSignalSpy finished(&probe, &TDiscoveryProbe::finished);
    // The deadline its owner keeps.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &probe, &TDiscoveryProbe::expire);
    deadline.start(deadlineMs);
    probe.start();
    Outcome outcome;
    outcome.finished = finished.wait(deadlineMs + 5000);
    outcome.succeeded = probe.succeeded();
    outcome.body = probe.body();
    QCoreApplication::processEvents();
    if (finished.size() != 1) {  // one end only, also when the deadline passes afterwards
        outcome.finished = false;
    }
    return outcome;
}

}  // namespace

class TestDiscoveryProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestAndAnswer() {
        PlayerEmulator dune(Family::Dune);
        QVERIFY(dune.listen());
        const Outcome outcome = probe(dune.port(), "/cgi-bin/do?cmd=status");
        QVERIFY(outcome.finished);
        QVERIFY(outcome.succeeded);
        QVERIFY(outcome.body.contains("<param name=\"protocol_version\""));
        QCOMPARE(dune.requestLines(), QList<QByteArray>{"GET /cgi-bin/do?cmd=status HTTP/1.1"});
        const auto request = dune.requests().first();
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(request.header("Accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    }

    void faults_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<qint64>("garbage");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("HTTP error") << int(Fault::HttpError) << 0 << qint64(0) << false;
        QTest::newRow("closed without an answer") << int(Fault::CloseWithoutAnswer) << 0 << qint64(0) << false;
        QTest::newRow("closed mid-answer") << int(Fault::CloseMidAnswer) << 0 << qint64(0) << false;
        QTest::newRow("garbage") << int(Fault::Garbage) << 0 << qint64(4096) << false;
        QTest::newRow("10 MB body") << int(Fault::GarbageBody) << 0 << qint64(10 * 1024 * 1024) << false;
        QTest::newRow("never answers") << int(Fault::NoAnswer) << 0 << qint64(0) << false;
        QTest::newRow("endless header lines") << int(Fault::EndlessHeaderLines) << 0 << qint64(0) << false;
        QTest::newRow("endless 1-byte chunks") << int(Fault::EndlessChunks) << 0 << qint64(0) << false;
        QTest::newRow("endless 100 Continue") << int(Fault::EndlessContinue) << 0 << qint64(0) << false;
        QTest::newRow("slower than the deadline") << int(Fault::None) << kTimeoutMs * 3 << qint64(0) << false;
        QTest::newRow("slow but in time") << int(Fault::None) << kTimeoutMs / 8 << qint64(0) << true;
    }
    void faults() {
        QFETCH(int, kind);
        QFETCH(int, delayMs);
        QFETCH(qint64, garbage);
        QFETCH(bool, succeeds);
        PlayerEmulator zidoo(Family::Zidoo);
        QVERIFY(zidoo.listen());
        Fault fault;
        fault.kind = static_cast<Fault::Kind>(kind);
        fault.delayMs = delayMs;
        fault.status = 404;
        fault.garbageBytes = garbage;
        zidoo.setFault(fault);
        const Outcome outcome =
            probe(zidoo.port(), "/ZidooControlCenter/getModel", succeeds ? kGenerousMs : kTimeoutMs);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.succeeded, succeeds);
        if (!succeeds) {
            QVERIFY(outcome.body.isEmpty());
        }
    }

    // Whatever a 2xx answer holds goes to the handler, which judges it.
    void cannedBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("HTML") << QByteArray("<html><body>It works</body></html>");
        QTest::newRow("binary") << QByteArray("\x00\xff\x01 status", 10);
    }
    void cannedBodies() {
        QFETCH(QByteArray, body);
        PlayerEmulator zappiti(Family::Zappiti);
        QVERIFY(zappiti.listen());
        emulator::CannedAnswer canned;
        canned.body = body;
        zappiti.setCannedAnswer(canned);
        const Outcome outcome = probe(zappiti.port(), "/remoteCmd?command=");
        QVERIFY(outcome.finished);
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.body, body);
    }

    // Only a 2xx answer is one: a redirect or an error names no player.
    void answerStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("199") << 199 << false;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("300") << 300 << false;
        QTest::newRow("301 redirect") << 301 << false;
        QTest::newRow("302 redirect") << 302 << false;
        QTest::newRow("399") << 399 << false;
        QTest::newRow("400") << 400 << false;
    }
    void answerStatus() {
        QFETCH(int, status);
        QFETCH(bool, succeeds);
        PlayerEmulator zappiti(Family::Zappiti);
        QVERIFY(zappiti.listen());
        emulator::CannedAnswer canned;
        canned.status = status;
        canned.body = "<html>Zappiti</html>";
        zappiti.setCannedAnswer(canned);
        const Outcome outcome = probe(zappiti.port(), "/remoteCmd?command=");
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.succeeded, succeeds);
        QCOMPARE(outcome.body, succeeds ? canned.body : QByteArray());
    }

    void refused() {
        QTcpServer reserve;  // a port that nothing listens on once closed
        QVERIFY(reserve.listen(QHostAddress::LocalHost));
        const quint16 port = reserve.serverPort();
        reserve.close();
        const Outcome outcome = probe(port, "/");
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
    }

    // The scan keeps the deadlines: a player that never answers ends its
    // probes at the probe time-out, and the scan goes idle. Scans 127.0.0.3
    // on port 80, so only in the test command's private namespace.
    void scanDeadline() {
        if (QNetworkInterface::allInterfaces().size() != 1) {
            QSKIP("scans 127.0.0.3 only inside the test command's private network namespace");
        }
        PlayerEmulator silent(Family::Dune);
        if (!silent.listen(QHostAddress(u"127.0.0.3"_s), 80)) {
            QSKIP("cannot listen on port 80 here");
        }
        Fault fault;
        fault.kind = Fault::NoAnswer;
        silent.setFault(fault);
        TRequestLimits limits = requestLimits();
        const TRequestLimits saved = limits;
        limits.probeTimeoutMs = kTimeoutMs;
        setRequestLimits(limits);
        TPlayerScan scan;
        QSignalSpy answered(&scan, &TPlayerScan::answered);
        QSignalSpy idle(&scan, &TPlayerScan::idle);
        QElapsedTimer clock;
        clock.start();
        scan.start({{{u"127"_s, u"0"_s, u"0"_s, u"3"_s}, {u"127"_s, u"0"_s, u"0"_s, u"3"_s}, {}}}, {});
        QVERIFY(idle.wait(5000));
        setRequestLimits(saved);
        QVERIFY(clock.elapsed() >= kTimeoutMs);
        QCOMPARE(silent.requestCount(), 1);
        QCOMPARE(answered.size(), 0);
        QCOMPARE(scan.probesInFlight(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryProbe)
#include "tst_discovery_probe.moc"
