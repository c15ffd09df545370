/*
 * Tests the module trace and the log routing behind it. Each case installs a sink that collects
 * every delivered line into m_lines. It then drives Set_Module, Set_Line, Add_Log and
 * ApplicationEventsException and compares what arrived. init also resets the trace name, so a
 * repeat count left by one case cannot produce lines in the next, and cleanup removes the sink.
 * Lines logged from other threads arrive later than the main thread's, so those cases wait with
 * QTRY_COMPARE before comparing.
 */
#include "errors.h"
#include "log_router.h"
#include "module_trace.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

class TestModuleTrace : public QObject {
    Q_OBJECT

    QStringList m_lines;

private Q_SLOTS:
    void init() {
        m_lines.clear();
        Set_Log_Sink([this](const QString& line) { m_lines << line; });
        Set_Module(u"init"_s, 0);  // a fresh name between the cases
    }
    void cleanup() { Set_Log_Sink({}); }

    // Twenty calls with one name log nothing, 21 log one line and 41 log two, so a line is written
    // at each completed batch of twenty repeats after the first call.
    void repeatedNamesAreLoggedEveryTwenty_data() {
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("lines");
        QTest::newRow("20 calls") << 20 << 0;
        QTest::newRow("21 calls") << 21 << 1;
        QTest::newRow("41 calls") << 41 << 2;
    }
    void repeatedNamesAreLoggedEveryTwenty() {
        QFETCH(int, calls);
        QFETCH(int, lines);
        for (int i = 0; i < calls; ++i) {
            Set_Module(u"T_RefreshTimer"_s, 0);
        }
        QCOMPARE(m_lines.size(), lines);
        for (const QString& line : std::as_const(m_lines)) {
            // Every logged line carries [20], the size of the batch, not the running total of
            // calls.
            QCOMPARE(line, u"Module: T_RefreshTimer[20]"_s);
        }
    }

    // If the two runs of 15 calls were counted together they would pass twenty and log once; the
    // single call with B between them starts the count again, so nothing is logged.
    void anotherNameResetsTheCount() {
        for (int i = 0; i < 15; ++i) {
            Set_Module(u"A"_s, 0);
        }
        Set_Module(u"B"_s, 0);
        for (int i = 0; i < 15; ++i) {
            Set_Module(u"A"_s, 0);
        }
        QVERIFY(m_lines.isEmpty());
    }

    // A line of zero or below, whether passed to Set_Module or Set_Line, leaves the last positive
    // line in place; only 1846 replaces 806.
    void checkpoints() {
        Set_Module(u"MoveMessage"_s, 806);
        Set_Module(u"FormResize"_s, 0);
        QCOMPARE(Module_Trace().n_Line, 806);
        Set_Module(u"FormResize"_s, -3);
        QCOMPARE(Module_Trace().n_Line, 806);
        Set_Line(0);
        QCOMPARE(Module_Trace().n_Line, 806);
        Set_Line(1846);
        QCOMPARE(Module_Trace().n_Line, 1846);
        QCOMPARE(Module_Trace().s_Module, u"FormResize"_s);
        // The second FormResize call makes the previous name FormResize too, so s_Pred_Module
        // follows the last call, not the last different name.
        QCOMPARE(Module_Trace().s_Pred_Module, u"FormResize"_s);
    }

    void exceptionLine() {
        Set_Module(u"FormResize"_s, 1846);
        const EConvertError first(u"'x' is not a valid integer value"_s);
        ApplicationEventsException(&first);
        const std::runtime_error second("disk full");
        ApplicationEventsException(&second);
        ApplicationEventsException(nullptr);
        QCOMPARE(m_lines, (QStringList{
                              u"Exception: [1846] FormResize->Exception: [] [EConvertError] [] "
                              u"['x' is not a valid integer value]"_s,
                              u"Exception: [1846] Exception->Exception: std[] [std::runtime_error] [] [disk full]"_s,
                              u"Exception: [1846] Exception->Exception: [] [unknown] [] []"_s,
                          }));
    }

    // Four workers each log 300 numbered lines while moving the trace, and the main thread logs
    // one line of its own in between.
    void linesFromOtherThreadsKeepTheirOrder() {
        constexpr int kThreads = 4;
        constexpr int kLines = 300;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([t]() {
                for (int i = 0; i < kLines; ++i) {
                    Set_Module(u"worker"_s, i + 1);
                    Add_Log(QString::number(t) + u':' + QString::number(i));
                }
            }));
            threads.back()->start();
        }
        Add_Log(u"main"_s);
        QCOMPARE(m_lines, QStringList{u"main"_s});  // the main thread's line arrives at once
        for (auto& thread : threads) {
            QVERIFY(thread->wait(10000));
        }
        // The workers' repeated trace name adds its own "Module:" lines.
        const auto ownLines = [this]() { return m_lines.filter(QRegularExpression(u"^\\d:\\d+$"_s)); };
        // QTRY_COMPARE keeps processing events until all 4 × 300 = 1200 worker lines have arrived,
        // or its timeout passes.
        QTRY_COMPARE(ownLines().size(), kThreads * kLines);
        std::vector<int> next(kThreads, 0);
        for (const QString& line : ownLines()) {
            const QStringList parts = line.split(u':');
            const int t = parts[0].toInt();
            // next[t] holds the index expected from thread t, so the lines of each thread must
            // arrive in the order written, though lines of different threads may interleave.
            QCOMPARE(parts[1].toInt(), next[t]++);
        }
    }

    // A line longer than the bound keeps its start and says how long it
    // was, on the main thread and from others alike.
    void longLinesAreCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        const QString bound(1024, u'a');
        QTest::newRow("short") << u"Url: [http://x/]"_s << u"Url: [http://x/]"_s;
        QTest::newRow("at the bound") << bound << bound;
        QTest::newRow("one over") << bound + u'b' << bound + u"... (1025 characters)"_s;
        // "VALUE [" is 7 characters, so 1017 more fill the 1024 kept; the full length is 7 +
        // 1048576 + 1 = 1048584.
        QTest::newRow("1 MiB value") << u"VALUE ["_s + QString(1 << 20, u'x') + u']'
                                     << u"VALUE ["_s + QString(1017, u'x') + u"... (1048584 characters)"_s;
        // A cut at 1024 would split the emoji's surrogate pair, so only the 1023 letters are kept;
        // the length given is 1023 + 2 + 1 = 1026.
        QTest::newRow("pair at the cut") << QString(1023, u'a') + u"😀z"_s
                                         << QString(1023, u'a') + u"... (1026 characters)"_s;
    }
    void longLinesAreCut() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        Add_Log(text);
        // The same text is logged from a worker; text is captured by reference and outlives the
        // thread because wait returns before the function ends.
        std::unique_ptr<QThread> worker(QThread::create([&text]() { Add_Log(text); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QTRY_COMPARE(m_lines.size(), 2);
        QCOMPARE(m_lines, (QStringList{logged, logged}));
    }

    void withoutASinkLinesAreDropped() {
        Set_Log_Sink({});
        Add_Log(u"nobody listens"_s);
        // Events are processed so that any queued delivery would have reached m_lines before the
        // check.
        QCoreApplication::processEvents();
        QVERIFY(m_lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModuleTrace)
#include "tst_module_trace.moc"
