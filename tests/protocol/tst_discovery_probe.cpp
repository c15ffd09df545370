// The discovery probes against emulated players on 127.0.0.1: the request
// a probe sends, what counts as an answer when the player misbehaves, the
// probe engine's own thread and its stop, and a scan that leaves the main
// thread without sockets.

#include "player_emulator.h"
#include "player_scan.h"
#include "probe_engine.h"
#include "request_limits.h"

#include <QAbstractSocket>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using emulator::Family;
using emulator::Fault;
using emulator::PlayerEmulator;

namespace {

// Deadline for probes that must fail, and the probe time-out the scan test sets; the fault rows
// derive their delays from it: 3 × 400 = 1200 ms runs past it, 400 / 8 = 50 ms stays well inside.
constexpr int kTimeoutMs = 400;
// For a probe that must succeed: a deadline no loaded machine reaches.
constexpr int kGenerousMs = 20000;
// Body bound of every probe in this file, 64 KiB = 65536 bytes, so the 10 MB garbage body exceeds
// it about 160 times over.
constexpr qint64 kCap = 64 * 1024;
constexpr quint32 kLoopback = 0x7f000001;

// What one probe ended with as this test sees it; finished stays false unless exactly one end
// arrived for the probe's id and only after submit() returned.
struct Outcome {
    bool finished = false;
    bool succeeded = false;
    QByteArray body;
};

TProbeEngine::Request requestTo(quint64 id, quint16 port, const QByteArray& target, int deadlineMs) {
    TProbeEngine::Request request;
    request.id = id;
    request.ipv4 = kLoopback;
    request.port = port;
    request.bytes = TProbeEngine::requestFor("127.0.0.1:" + QByteArray::number(port), target);
    request.timeoutMs = deadlineMs;
    request.maxHeadBytes = requestLimits().maxAnswerHeadBytes;
    request.maxBodyBytes = kCap;
    return request;
}

// Runs one probe on an engine of its own, collects every reported end through the callback, and
// waits up to the probe's deadline plus 5 s so that a probe keeping its deadline has always
// reported.
Outcome probe(quint16 port, const QByteArray& target, int deadlineMs = kGenerousMs) {
    QList<TProbeEngine::Result> ends;
    TProbeEngine engine([&ends](const TProbeEngine::Result& result) { ends << result; });
    engine.submit(requestTo(7, port, target, deadlineMs));
    Outcome outcome;
    // True only if nothing was reported during submit(); the && on the next line keeps a
    // synchronous report counted as a failure even after the wait succeeds.
    outcome.finished = ends.isEmpty();  // never from within submit()
    outcome.finished = QTest::qWaitFor([&ends]() { return !ends.isEmpty(); }, deadlineMs + 5000) && outcome.finished;
    // Delivers anything still queued, so a second end sent right after the first is in `ends`
    // before the count is checked.
    QCoreApplication::processEvents();
    // Exactly one end, carrying the id 7 given to requestTo; two ends or a foreign id both count
    // as not finished.
    if (ends.size() != 1 || ends.first().id != 7) {  // one end only, also when the deadline passes afterwards
        outcome.finished = false;
        return outcome;
    }
    outcome.succeeded = ends.first().success;
    outcome.body = ends.first().body;
    return outcome;
}

// Counts this process's open descriptors from /proc/self/fd; the stop test compares it before and
// after the engine to see that every socket was closed.
int openDescriptors() {
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Threads of this process named `name`.
int threadsNamed(const QByteArray& name) {
    int count = 0;
    for (const QString& task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/"_s + task + u"/comm"_s);
        // A task's comm file holds its name followed by a newline, hence the trim before
        // comparing.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) {
            ++count;
        }
    }
    return count;
}

bool inPrivateNamespace() { return QNetworkInterface::allInterfaces().size() == 1; }

}  // namespace

class TestDiscoveryProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks the exact request line and headers a probe sends, and that a Dune status answer
    // reaches the caller as a success with its body.
    void requestAndAnswer() {
        PlayerEmulator dune(Family::Dune);
        QVERIFY(dune.listen());
        const Outcome outcome = probe(dune.port(), "/cgi-bin/do?cmd=status");
        QVERIFY(outcome.finished);
        QVERIFY(outcome.succeeded);
        QVERIFY(outcome.body.contains("<param name=\"protocol_version\""));
        // One request only, a GET over HTTP/1.1 with the target passed through unchanged.
        QCOMPARE(dune.requestLines(), QList<QByteArray>{"GET /cgi-bin/do?cmd=status HTTP/1.1"});
        const auto request = dune.requests().first();
        // The header values are compared byte for byte, so any change to requestFor's headers
        // shows here.
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(request.header("Accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    }

    // One row per misbehaviour of the player; kind is a Fault::Kind stored as int and cast back in
    // faults(), delayMs and garbage fill the matching Fault fields, and succeeds says whether the
    // probe must succeed.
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
        // No fault but a 1200 ms delay against the 400 ms deadline, so the time-out alone must end
        // the probe.
        QTest::newRow("slower than the deadline") << int(Fault::None) << kTimeoutMs * 3 << qint64(0) << false;
        // A 50 ms delay, and since this row succeeds it runs under the 20 s deadline, so only a
        // probe that wrongly gives up would fail it.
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
        // Status for the HTTP error row.
        fault.status = 404;
        fault.garbageBytes = garbage;
        zidoo.setFault(fault);
        // Rows that must fail get the 400 ms deadline, so a player that hangs ends the probe
        // quickly and probe() waits at most 5.4 s.
        const Outcome outcome =
            probe(zidoo.port(), "/ZidooControlCenter/getModel", succeeds ? kGenerousMs : kTimeoutMs);
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.succeeded, succeeds);
        if (!succeeds) {
            // A failed probe reports no body, even when the player sent bytes before failing.
            QVERIFY(outcome.body.isEmpty());
        }
    }

    // Whatever a 2xx answer holds goes to the handler, which judges it.
    void cannedBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("HTML") << QByteArray("<html><body>It works</body></html>");
        // Ten bytes with a leading zero byte; the explicit length keeps the array from ending at
        // that zero.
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
        // 199 and 300 sit just outside 200–299, so both edges of the accepted range are checked.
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
        // A refused status carries no body, though the answer had one.
        QCOMPARE(outcome.body, succeeds ? canned.body : QByteArray());
    }

    void refused() {
        QTcpServer reserve;  // a port that nothing listens on once closed
        QVERIFY(reserve.listen(QHostAddress::LocalHost));
        const quint16 port = reserve.serverPort();
        // Closing the server frees the port, so the probe's connect is refused rather than
        // answered.
        reserve.close();
        // The default 20 s deadline means a quick failure here comes from the refusal, not from a
        // time-out.
        const Outcome outcome = probe(port, "/");
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
    }

    // The scan keeps the deadlines: a player that never answers ends its
    // probes at the probe time-out, and the scan goes idle. Scans 127.0.0.3
    // on port 80, so only in the test command's private namespace.
    void scanDeadline() {
        if (!inPrivateNamespace()) {
            QSKIP("scans 127.0.0.3 only inside the test command's private network namespace");
        }
        PlayerEmulator silent(Family::Dune);
        if (!silent.listen(QHostAddress(u"127.0.0.3"_s), 80)) {
            QSKIP("cannot listen on port 80 here");
        }
        Fault fault;
        fault.kind = Fault::NoAnswer;
        silent.setFault(fault);
        // The limits are global; they are copied, lowered to the 400 ms probe time-out for this
        // scan, and restored once the scan is idle.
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
        // Going idle no earlier than 400 ms shows the probe was held until its time-out and not
        // dropped early.
        QVERIFY(clock.elapsed() >= kTimeoutMs);
        // The silent player saw one request, no answer was reported, and nothing is left waiting.
        QCOMPARE(silent.requestCount(), 1);
        QCOMPARE(answered.size(), 0);
        QCOMPARE(scan.probesInFlight(), 0);
    }

    // The engine's stop ends every probe at once and nothing is reported
    // afterwards; once joined, their connections, its own descriptors and
    // its thread are gone. The peers here never answer: a listener whose
    // queue is full and that takes no connection.
    void engineStopClosesAndJoins() {
        // A raw listener that never accepts: with a queue of one, further connects get no reply,
        // and none is ever answered, so every probe waits.
        const int deaf = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(deaf >= 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(kLoopback);
        socklen_t length = sizeof at;
        // Port 0 in the zeroed address lets the kernel choose a free port, read back by
        // getsockname.
        QVERIFY(::bind(deaf, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0);
        QVERIFY(::listen(deaf, 1) == 0);
        QVERIFY(::getsockname(deaf, reinterpret_cast<sockaddr*>(&at), &length) == 0);
        const quint16 port = ntohs(at.sin_port);
        // Taken after the listener exists and before the engine, so the final count must return to
        // exactly this number.
        const int descriptorsBefore = openDescriptors();
        QList<TProbeEngine::Result> ends;
        TProbeEngine engine([&ends](const TProbeEngine::Result& result) { ends << result; });
        constexpr int kProbes = 200;
        for (int i = 0; i < kProbes; ++i) {
            // Ids 1 to 200, each with a 20 s deadline, so no probe can end by time-out while the
            // test runs.
            engine.submit(requestTo(quint64(i + 1), port, "/", kGenerousMs));
        }
        QVERIFY(engine.isRunning());
        // Submitting starts the engine's thread, found by its name in /proc.
        QCOMPARE(threadsNamed("qarn-probes"), 1);
        QTRY_COMPARE(engine.openConnections(), kProbes);
        // Each open connection holds a descriptor, so 200 connections raise the count by more than
        // 200.
        QVERIFY(openDescriptors() > descriptorsBefore + kProbes);
        engine.stop();
        // Zero as soon as stop() returns: the connections are closed before it returns, not later.
        QCOMPARE(engine.openConnections(), 0);
        // Twenty milliseconds of event processing let any queued report arrive; none may, since
        // stopped probes are never reported.
        QTest::qWait(20);
        QVERIFY(ends.isEmpty());
        engine.join();
        QVERIFY(!engine.isRunning());
        QCOMPARE(threadsNamed("qarn-probes"), 0);
        // After join the thread is gone and every descriptor opened by the engine is closed again.
        QCOMPARE(openDescriptors(), descriptorsBefore);
        ::close(deaf);

        // Started afresh by the next probe.
        engine.submit(requestTo(1, port, "/", kTimeoutMs));
        QTRY_COMPARE(ends.size(), 1);
        QVERIFY(!ends.first().success);
    }

    // While a scan's probes wait, the main thread holds none of their
    // sockets: they live on the engine's thread, and the main thread's
    // timers keep their turns. Scans 127.0.0.3 on port 80, so only in the
    // test command's private namespace.
    void scanLeavesTheMainThreadNoSockets() {
        if (!inPrivateNamespace()) {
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
        // A 20 s time-out keeps every probe waiting for the whole test.
        limits.probeTimeoutMs = kGenerousMs;
        setRequestLimits(limits);
        // Sixty-four jobs for the same silent address, giving sixty-four probes waiting at once.
        constexpr int kWaiting = 64;
        QList<TScanJob> jobs;
        for (int i = 0; i < kWaiting; ++i) {
            jobs.append({{u"127"_s, u"0"_s, u"0"_s, u"3"_s}, {u"127"_s, u"0"_s, u"0"_s, u"3"_s}, {}});
        }
        TPlayerScan scan;
        scan.start(jobs, {});
        QTRY_COMPARE(silent.requestCount(), kWaiting);
        QTRY_COMPARE(scan.probesInFlight(), kWaiting);  // the refused ones have ended
        // No socket sits among the scan's children, so none belongs to an object of the main
        // thread.
        QVERIFY(scan.findChildren<QAbstractSocket*>().isEmpty());
        QCOMPARE(threadsNamed("qarn-probes"), 1);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&ticks]() { ++ticks; });
        // A 1 ms timer on the main thread; reaching 20 ticks shows its event loop is not held up
        // by the waiting probes.
        tick.start(1);
        QTRY_VERIFY(ticks >= 20);
        // All sixty-four still wait after the ticks, so none has ended or timed out in between.
        QCOMPARE(scan.probesInFlight(), kWaiting);
        scan.stop();
        setRequestLimits(saved);
        // stop() empties the scan at once, without waiting for the 20 s time-out.
        QCOMPARE(scan.probesInFlight(), 0);
    }
};

// Runs the slots with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestDiscoveryProbe)
#include "tst_discovery_probe.moc"
