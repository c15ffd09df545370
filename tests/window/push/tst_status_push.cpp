// The status push on its own, with a stand-in process table: whether the
// companion runs is asked without holding up the main thread, from one look
// at the table, and the answer serves for a while.

#include "companion_check.h"
#include "player_emulator.h"
#include "process_table.h"
#include "server_limits.h"
#include "status_push.h"
#include "transport.h"
#include "window_timings.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lists `name` from its `from`th reading on, counts its readings and notes
// the thread of the last one. A held table waits in each reading until it is
// let go (or, should the reading run on the thread that is to let it go,
// until a bound passes).
class CountingProcesses final : public platform::ProcessTable {
public:
    explicit CountingProcesses(QString name, bool held = false, int from = 1)
        : m_name(std::move(name)), m_held(held), m_from(from) {}
    QList<QStringList> snapshot() const override {
        m_thread.storeRelease(QThread::currentThread());
        const int reading = m_readings.fetchAndAddOrdered(1) + 1;
        if (m_held) {
            m_letGo.tryAcquire(1, 10000);
        }
        QList<QStringList> table{{u"bash"_s, u"/usr/bin/bash"_s}};
        if (reading >= m_from) {
            table << QStringList{m_name};
        }
        return table;
    }
    // -1: the system does not tell.
    std::optional<qint64> lastStarted() const override {
        const qint64 pid = m_lastStarted.loadAcquire();
        return pid < 0 ? std::nullopt : std::optional<qint64>(pid);
    }
    void setLastStarted(qint64 pid) { m_lastStarted.storeRelease(pid); }
    int readings() const { return m_readings.loadAcquire(); }
    QThread* thread() const { return m_thread.loadAcquire(); }
    void letGo() { m_letGo.release(1000); }

private:
    QString m_name;
    bool m_held;
    int m_from;
    mutable QAtomicInt m_readings;
    QAtomicInteger<qint64> m_lastStarted{-1};
    mutable QAtomicPointer<QThread> m_thread;
    mutable QSemaphore m_letGo;
};

}  // namespace

class TestStatusPush : public QObject {
    Q_OBJECT

    std::unique_ptr<emulator::PlayerEmulator> m_companion;
    TServerLimits m_serverLimits;
    TWindowTimings m_timings;
    CountingProcesses* m_table = nullptr;

    CountingProcesses* useTable(CountingProcesses* table) {
        platform::setProcessTable(std::unique_ptr<platform::ProcessTable>(table));
        return m_table = table;
    }
    void answerServes(int ms) {
        TWindowTimings timings = m_timings;
        timings.companionMs = ms;
        setWindowTimings(timings);
    }

private Q_SLOTS:
    void init() {
        m_timings = windowTimings();
        m_serverLimits = serverLimits();
        m_companion = std::make_unique<emulator::PlayerEmulator>(emulator::Family::Dune);
        QVERIFY2(m_companion->listen(), qPrintable(m_companion->errorString()));
        emulator::CannedAnswer ok;
        ok.body = "Ok";
        m_companion->setCannedAnswer(ok);
        TServerLimits limits = m_serverLimits;
        limits.companionPort = m_companion->port();
        setServerLimits(limits);
    }
    void cleanup() {
        QTRY_COMPARE(pendingRequestCount(), 0);
        setServerLimits(m_serverLimits);
        setWindowTimings(m_timings);
        platform::setProcessTable({});
        m_companion.reset();
    }

    // The table is read on another thread: the push's timer returns at once,
    // and pushes that came meanwhile go out once the reading is done.
    void readOffTheMainThread() {
        useTable(new CountingProcesses(u"DADID"_s, true));
        TStatusPush push;
        push.T_ResponceTimer();
        push.T_ResponceTimer();
        QTRY_COMPARE(m_table->readings(), 1);
        QVERIFY(m_table->thread() != QThread::currentThread());
        m_table->letGo();
        QTRY_COMPARE(m_companion->requestCount(), 2);
        QCOMPARE(m_table->readings(), 1);
    }

    // Both names of the companion from one reading, which serves the pushes
    // that follow while it is recent. Each push is let through before the
    // next: a push still waiting to go is replaced by a newer one.
    void oneReadingServes_data() {
        QTest::addColumn<QString>("process");
        QTest::addColumn<int>("pushes");
        QTest::newRow("windows name") << u"DADID.exe"_s << 3;
        QTest::newRow("bare name") << u"dadid"_s << 3;
        QTest::newRow("not running") << u"DADID2"_s << 0;
    }
    void oneReadingServes() {
        QFETCH(QString, process);
        QFETCH(int, pushes);
        answerServes(3600 * 1000);
        useTable(new CountingProcesses(process));
        TStatusPush push;
        for (int i = 0; i < 3; ++i) {
            push.T_ResponceTimer();
            QTRY_COMPARE(m_table->readings(), 1);
            QTRY_COMPARE(m_companion->requestCount(), std::min(pushes, i + 1));
        }
        QTRY_COMPARE(m_companion->requestCount(), pushes);
        QTRY_COMPARE(pendingRequestCount(), 0);
        QCOMPARE(m_table->readings(), 1);
        QCOMPARE(m_companion->requestCount(), pushes);
    }

    // An answer that no longer serves is asked again: a companion started
    // since is heard.
    void oldAnswerIsAskedAgain() {
        answerServes(0);
        useTable(new CountingProcesses(u"DADID.exe"_s, false, 2));
        CompanionCheck check;
        QList<bool> answers;
        const auto note = [&answers](bool running) { answers << running; };
        check.whenKnown(note);
        QTRY_COMPARE(answers, QList<bool>{false});
        check.whenKnown(note);
        QTRY_COMPARE(answers, (QList<bool>{false, true}));
        QCOMPARE(m_table->readings(), 2);
    }

    // With no process started since a reading that found no companion, the
    // answer stands without reading the table again, but for one look in
    // kRereadAllSnapshots; a started process, a running companion or a
    // system that does not tell brings a reading at every look.
    void quietSystemIsNotReadAgain_data() {
        QTest::addColumn<QString>("process");
        QTest::addColumn<qint64>("lastStarted");
        QTest::addColumn<bool>("starting");  // a process starts before each look
        QTest::addColumn<int>("readings");
        const int looks = platform::ProcessTable::kRereadAllSnapshots;
        QTest::newRow("quiet") << u"bash"_s << qint64(4000) << false << 2;
        QTest::newRow("a process started") << u"bash"_s << qint64(4000) << true << 2 * looks;
        QTest::newRow("companion running") << u"DADID.exe"_s << qint64(4000) << false << 2 * looks;
        QTest::newRow("not told") << u"bash"_s << qint64(-1) << false << 2 * looks;
    }
    void quietSystemIsNotReadAgain() {
        QFETCH(QString, process);
        QFETCH(qint64, lastStarted);
        QFETCH(bool, starting);
        QFETCH(int, readings);
        answerServes(0);
        useTable(new CountingProcesses(process))->setLastStarted(lastStarted);
        CompanionCheck check;
        int answers = 0;
        for (int look = 0; look < 2 * platform::ProcessTable::kRereadAllSnapshots; ++look) {
            check.whenKnown([&answers](bool) { ++answers; });
            QTRY_COMPARE(answers, look + 1);
            m_table->setLastStarted(starting ? lastStarted + look + 1 : lastStarted);
        }
        QCOMPARE(m_table->readings(), readings);
    }

    // Answers while the companion is known not to run arm no push timer;
    // with nothing known yet, or the companion running, they do.
    void noTimerForACompanionKnownNotToRun_data() {
        QTest::addColumn<QString>("process");
        QTest::addColumn<bool>("armed");
        QTest::newRow("not running") << u"bash"_s << false;
        QTest::newRow("running") << u"DADID.exe"_s << true;
    }
    void noTimerForACompanionKnownNotToRun() {
        QFETCH(QString, process);
        QFETCH(bool, armed);
        answerServes(3600 * 1000);
        useTable(new CountingProcesses(process));
        TStatusPush push;
        push.restart();
        QVERIFY(push.timer()->isActive());  // nothing known yet
        push.T_ResponceTimer();
        QTRY_COMPARE(m_table->readings(), 1);
        QTRY_COMPARE(m_companion->requestCount(), armed ? 1 : 0);
        push.restart();
        QCOMPARE(push.timer()->isActive(), armed);
        push.stop();
    }

    // A stopped push drops what waits for the reading.
    void stopDropsTheWaitingPush() {
        useTable(new CountingProcesses(u"DADID"_s, true));
        TStatusPush push;
        push.T_ResponceTimer();
        QTRY_COMPARE(m_table->readings(), 1);
        push.stop();
        m_table->letGo();
        push.T_ResponceTimer();  // answered once the reading is in
        QTRY_COMPARE(m_companion->requestCount(), 1);
        QTRY_COMPARE(pendingRequestCount(), 0);
        QCOMPARE(m_companion->requestCount(), 1);
    }
};

QTEST_MAIN(TestStatusPush)
#include "tst_status_push.moc"
