// The system's process table, read from this computer's own processes:
// children started with names of the test's choosing.

#include "process_table.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProcessTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A link to sleep named `name`: the short name of a process started
    // through it.
    QString sleepAs(const QString& name) {
        const QString link = m_dir.filePath(name);
        QFile::link(u"/bin/sleep"_s, link);
        return link;
    }
    static QString shortNameOf(const QProcess& process) {
        QFile comm(u"/proc/%1/comm"_s.arg(process.processId()));
        return comm.open(QIODevice::ReadOnly) ? QString::fromLatin1(comm.readAll().trimmed()) : QString();
    }
    static bool lists(const QList<QStringList>& table, const QStringList& names) { return table.contains(names); }
    static QString sleepPath() { return QFileInfo(u"/bin/sleep"_s).canonicalFilePath(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Each test has a table of its own, which has seen nothing yet.
    void init() { platform::setProcessTable(nullptr); }

    // A started process moves the number of the one started last.
    void lastStartedMovesWithANewProcess() {
        const std::optional<qint64> before = platform::processTable().lastStarted();
        QVERIFY(before);
        QProcess child;
        child.start(u"true"_s, {});
        QVERIFY(child.waitForFinished());
        const std::optional<qint64> after = platform::processTable().lastStarted();
        QVERIFY(after);
        QVERIFY(*after != *before);
    }

    // A process is listed with its short name, its executable and the first
    // word of its command line, in this order; once gone, it is not.
    void namesOfANewProcess() {
        auto& table = platform::processTable();
        table.snapshot();
        QProcess child;
        child.start(u"bash"_s, {u"-c"_s, u"exec -a qtp-first-word "_s + sleepAs(u"qtp-short"_s) + u" 1000"_s});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE(shortNameOf(child), u"qtp-short"_s);
        const QStringList names{u"qtp-short"_s, sleepPath(), u"qtp-first-word"_s};
        QVERIFY2(lists(table.snapshot(), names), qPrintable(names.join(u", "_s)));
        child.kill();
        child.waitForFinished();
        QVERIFY(!lists(table.snapshot(), names));
    }

    // A process that replaces its program in place keeps its number; its new
    // names are seen within a round of snapshots, both when it was new in
    // the last one and when it had been known for long.
    void programReplacedInPlace_data() {
        QTest::addColumn<int>("snapshotsBefore");
        QTest::newRow("just started") << 1;
        QTest::newRow("known for long") << 2 * platform::ProcessTable::kRereadAllSnapshots;
    }
    void programReplacedInPlace() {
        QFETCH(int, snapshotsBefore);
        auto& table = platform::processTable();
        QProcess child;
        child.start(u"bash"_s, {u"-c"_s, u"read line; exec -a qtp-after "_s + sleepAs(u"qtp-replaced"_s) + u" 1000"_s});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE(shortNameOf(child), u"bash"_s);
        for (int i = 0; i < snapshotsBefore; ++i) {
            table.snapshot();
        }
        child.write("go\n");
        QTRY_COMPARE(shortNameOf(child), u"qtp-replaced"_s);
        const QStringList names{u"qtp-replaced"_s, sleepPath(), u"qtp-after"_s};
        const int rounds = snapshotsBefore == 1 ? 1 : platform::ProcessTable::kRereadAllSnapshots;
        bool seen = false;
        for (int i = 0; i < rounds && !seen; ++i) {
            seen = lists(table.snapshot(), names);
        }
        QVERIFY(seen);
        child.kill();
        child.waitForFinished();
    }
};

QTEST_MAIN(TestProcessTable)
#include "tst_process_table.moc"
