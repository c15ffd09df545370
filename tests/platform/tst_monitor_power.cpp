/*
 * Tests how the monitor switch-off chain tries its ways and reports, and how the xset way decides
 * whether it acted. Each way is built by `way`, which answers either at once or from the event
 * loop and logs its name, so the tests can check the order of tries and that exactly one report
 * arrives. This holds even when the chain is destroyed before the answers come. For xset, a shell
 * script put first on PATH logs each call and replays a canned `xset q` answer with a chosen exit
 * code, while ScopedEnv points DISPLAY at it and removes WAYLAND_DISPLAY.
 */
#include "monitor_power.h"
#include "xset_dpms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using platform::MonitorPowerChain;

namespace {

// Sets an environment variable (a null value removes it) until it goes.
class ScopedEnv {
public:
    // The old value and whether the variable was set at all are taken before the change, because
    // qgetenv returns an empty array both when the variable is unset and when it is set to empty.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // Restores the variable as it was: set to its old value, or removed if it had not been set.
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is held, so the name must outlive the guard; here every name is a string
    // literal.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

}  // namespace

class TestMonitorPower : public QObject {
    Q_OBJECT

    // A way that answers `acts`, at once or from the event loop, and notes
    // that it was tried.
    static MonitorPowerChain::Way way(const QString& name, bool acts, bool later, QStringList* tried) {
        // `tried` points at a list owned by the test, which must outlive every deferred answer.
        return {name, [name, acts, later, tried](std::function<void(bool)> done) {
                    *tried << name;
                    if (later) {
                        // A zero-length single shot delivers the answer from the event loop, after
                        // switchOff has returned.
                        QTimer::singleShot(0, [done, acts] { done(acts); });
                    } else {
                        done(acts);
                    }
                }};
    }

private Q_SLOTS:
    // The ways are tried in order until one acts; the report names it, or is
    // empty when none could, and comes exactly once.
    void firstWayThatActs_data() {
        QTest::addColumn<QList<bool>>("acts");
        QTest::addColumn<bool>("later");
        QTest::addColumn<QStringList>("tried");
        QTest::addColumn<QString>("reported");
        // Each case is added twice, for example "third acts (answers at once)" and "third acts
        // (answers later)".
        for (const bool later : {false, true}) {
            const QByteArray when = later ? " (answers later)" : " (answers at once)";
            // Returns the new row so its columns can be streamed onto it.
            const auto row = [&when](const char* name) -> QTestData& {
                return QTest::newRow(QByteArray(name + when).constData());
            };
            row("first acts") << QList<bool>{true, true, true} << later << QStringList{u"a"_s} << u"a"_s;
            row("third acts") << QList<bool>{false, false, true} << later << QStringList{u"a"_s, u"b"_s, u"c"_s}
                              << u"c"_s;
            row("none acts") << QList<bool>{false, false, false} << later << QStringList{u"a"_s, u"b"_s, u"c"_s}
                             << QString();
        }
    }
    void firstWayThatActs() {
        QFETCH(QList<bool>, acts);
        QFETCH(bool, later);
        QFETCH(QStringList, tried);
        QFETCH(QString, reported);
        QStringList triedNow;
        std::vector<MonitorPowerChain::Way> ways;
        const QStringList names{u"a"_s, u"b"_s, u"c"_s};
        // `acts` is indexed by position, so every row must hold exactly three flags.
        for (qsizetype i = 0; i < names.size(); ++i) {
            ways.push_back(way(names[i], acts[i], later, &triedNow));
        }
        MonitorPowerChain chain(std::move(ways));
        QStringList reports;
        chain.switchOff([&reports](const QString& name) { reports << name; });
        // Spins the event loop until a deferred answer arrives or the timeout passes.
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.first(), reported);
        QCOMPARE(triedNow, tried);
        // Nothing more arrives once every answer had its turn.
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), 1);
    }

    // An answer that comes after the chain is gone still reaches the caller.
    void answerOutlivesTheChain() {
        QStringList tried;
        auto chain = std::make_unique<MonitorPowerChain>(std::vector<MonitorPowerChain::Way>{
            way(u"slow"_s, false, true, &tried), way(u"next"_s, true, true, &tried)});
        QString reported = u"none yet"_s;
        chain->switchOff([&reported](const QString& name) { reported = name; });
        // Both ways answer later, so the chain is destroyed while "slow" is still pending, and
        // "next" must still be tried and reported.
        chain.reset();
        QTRY_COMPARE(reported, u"next"_s);
    }

    // xset claims the display only where `xset q` shows DPMS: without it,
    // "dpms force off" does nothing and still ends without error. A stand-in
    // xset on the path notes its calls and prints the server's answer.
    void xsetOnlyWithDpms_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("queryExit");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<QStringList>("calls");
        // The start of `xset q` output; each row appends its own DPMS section.
        const QByteArray head = "Screen Saver:\n  prefer blanking:  yes    allow exposures:  yes\nDPMS (Energy Star):\n";
        const QStringList both{u"q"_s, u"dpms force off"_s};
        QTest::newRow("DPMS on") << head + "  Standby: 600    Suspend: 600    Off: 600\n  DPMS is Enabled\n"
                                              "  Monitor is On\n"
                                 << 0 << true << both;
        // DPMS that is present but disabled still counts as acted.
        QTest::newRow("DPMS off") << head + "  Standby: 600    Suspend: 600    Off: 600\n  DPMS is Disabled\n" << 0
                                  << true << both;
        QTest::newRow("no extension") << head + "  Server does not have the DPMS Extension\n" << 0 << false
                                      << QStringList{u"q"_s};
        QTest::newRow("display not capable") << head + "  Display is not capable of DPMS\n" << 0 << false
                                             << QStringList{u"q"_s};
        // The query fails with exit code 1, as when no display can be opened.
        QTest::newRow("no display") << QByteArray("xset:  unable to open display \":9\"\n") << 1 << false
                                    << QStringList{u"q"_s};
    }
    void xsetOnlyWithDpms() {
        QFETCH(QByteArray, query);
        QFETCH(int, queryExit);
        QFETCH(bool, acted);
        QFETCH(QStringList, calls);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath(u"calls"_s);
        QFile answer(dir.filePath(u"query"_s));
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write(query);
        answer.close();
        QFile xset(dir.filePath(u"xset"_s));
        QVERIFY(xset.open(QIODevice::WriteOnly));
        // The first arg fills %1 (log) and %2 (answer file), the second fills %3 (exit code). Any
        // call other than `q` only logs itself and exits 0.
        xset.write(QStringLiteral("#!/bin/sh\necho \"$*\" >>'%1'\n[ \"$1\" = q ] || exit 0\ncat '%2'\nexit %3\n")
                       .arg(log, answer.fileName())
                       .arg(queryExit)
                       .toUtf8());
        xset.close();
        // The script must be executable to be found and run through PATH.
        xset.setPermissions(xset.permissions() | QFile::ExeOwner);
        const ScopedEnv path("PATH", dir.path().toUtf8() + ':' + qgetenv("PATH"));
        const ScopedEnv display("DISPLAY", ":9");
        const ScopedEnv wayland("WAYLAND_DISPLAY", {});
        QList<bool> results;
        platform::switchOffByXset([&results](bool done) { results << done; });
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.first(), acted);
        QFile called(log);
        QVERIFY(called.open(QIODevice::ReadOnly));
        // `$*` joins the arguments with spaces, so the switch-off call is logged as one line,
        // "dpms force off".
        QCOMPARE(QString::fromUtf8(called.readAll()).split(u'\n', Qt::SkipEmptyParts), calls);
    }

    // With no ways at all the report says that none could.
    void noWays() {
        // Plain QCOMPARE with no event loop: an empty chain must report before switchOff returns.
        MonitorPowerChain chain({});
        QString reported = u"none yet"_s;
        chain.switchOff([&reported](const QString& name) { reported = name; });
        QCOMPARE(reported, QString());
    }
};

QTEST_MAIN(TestMonitorPower)
#include "tst_monitor_power.moc"
