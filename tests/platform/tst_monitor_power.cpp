#include "monitor_power.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using platform::MonitorPowerChain;

class TestMonitorPower : public QObject {
    Q_OBJECT

    // A way that answers `acts`, at once or from the event loop, and notes
    // that it was tried.
    static MonitorPowerChain::Way way(const QString& name, bool acts, bool later, QStringList* tried) {
        return {name, [name, acts, later, tried](std::function<void(bool)> done) {
                    *tried << name;
                    if (later) {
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
        for (const bool later : {false, true}) {
            const QByteArray when = later ? " (answers later)" : " (answers at once)";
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
        for (qsizetype i = 0; i < names.size(); ++i) {
            ways.push_back(way(names[i], acts[i], later, &triedNow));
        }
        MonitorPowerChain chain(std::move(ways));
        QStringList reports;
        chain.switchOff([&reports](const QString& name) { reports << name; });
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
        chain.reset();
        QTRY_COMPARE(reported, u"next"_s);
    }

    // With no ways at all the report says that none could.
    void noWays() {
        MonitorPowerChain chain({});
        QString reported = u"none yet"_s;
        chain.switchOff([&reported](const QString& name) { reported = name; });
        QCOMPARE(reported, QString());
    }
};

QTEST_MAIN(TestMonitorPower)
#include "tst_monitor_power.moc"
