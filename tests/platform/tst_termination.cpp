// A request to end the process on the window-less road: the files marked as
// being written go first, then the process ends by that request.
#include "termination.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestTermination : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markedFileGoesBeforeTheEnd_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void markedFileGoesBeforeTheEnd() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QByteArray marked = QFile::encodeName(dir.filePath(u".QARN.pls.1.tmp"_s));
        const QByteArray written = QFile::encodeName(dir.filePath(u".QARN.pls.2.tmp"_s));
        for (const QByteArray& path : {marked, written}) {
            QFile file(QFile::decodeName(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The child does only what a process does between its start and the
        // request: no allocation after the fork.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            platform::endOnTerminationRequest();
            { const platform::TemporaryFileMark done(written); }  // its writing ended
            const platform::TemporaryFileMark mark(marked);
            ::kill(::getpid(), signal);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QVERIFY(!QFile::exists(QFile::decodeName(marked)));
        QVERIFY(QFile::exists(QFile::decodeName(written)));
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
