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
    int readings() const { return m_readings.loadAcquire(); }
    QThread* thread() const { return m_thread.loadAcquire(); }
    void letGo() { m_letGo.release(1000); }

private:
    QString m_name;
    bool m_held;
    int m_from;
    mutable QAtomicInt m_readings;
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
