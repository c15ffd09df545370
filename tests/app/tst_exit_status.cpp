// The window-less road's exit status for every way an open can end, as the
// README lists them, and the sentence it says on stderr.
#include "open_outcome.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One expected case: a row name, an outcome, the exit status it must give, and the text expected
// after the bracketed path.
struct Row {
    const char* name;
    TOpenOutcome outcome;
    int status;
    const char16_t* said;
};
// Exit statuses run from 0 for an opened file to 7 for shares that did not answer, and several
// outcomes share one status. Example: Missing must give status 1 and "[/x/a.mkv] does not exist;
// nothing is sent".
const Row kRows[] = {
    {"opened", TOpenOutcome::Opened, 0, u" is opened on the active player"},
    {"nothing at the path", TOpenOutcome::Missing, 1, u" does not exist; nothing is sent"},
    {"share not mounted here", TOpenOutcome::NotMounted, 1,
     u" is on a network share that is not mounted here; nothing is sent"},
    {"not PLAY", TOpenOutcome::NotPlay, 2, u" is not opened: the second argument must be PLAY"},
    {"on no share", TOpenOutcome::NoShare, 3,
     u" is on no network share, so no player can open it; nothing is sent"},
    {"leads out of its share", TOpenOutcome::LeavesShare, 3, u" leads out of its network share; nothing is sent"},
    {"nothing to open", TOpenOutcome::NothingToOpen, 4,
     u" holds no media files, or its playlist could not be written; nothing is sent"},
    {"closed during the scan", TOpenOutcome::Cancelled, 4,
     u" is not opened: the program closed during the scan"},
    {"superseded", TOpenOutcome::Superseded, 4, u" is not opened: a newer open took its place"},
    {"no player", TOpenOutcome::NoPlayer, 5, u" is not opened: no player is set (choose one in the window)"},
    {"not for this player", TOpenOutcome::NotForPlayer, 5,
     u" is of a kind the active player cannot open; nothing is sent"},
    {"player failed", TOpenOutcome::PlayerFailed, 6, u" is not opened: the player did not take the command"},
    {"share did not answer", TOpenOutcome::NoAnswer, 7,
     u" is not opened: its share did not answer within 10 s; nothing is sent"},
    {"scans stuck on dead shares", TOpenOutcome::Busy, 7,
     u" is not opened: earlier opens still wait for shares that do not answer; nothing is sent"},
};

}  // namespace

class TestExitStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One data row per table entry. The outcome is passed as an int and cast back in the test.
    void statusOfEveryOutcome_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");  // after "[path]"
        for (const Row& row : kRows) {
            QTest::newRow(row.name) << int(row.outcome) << row.status << QString::fromUtf16(row.said);
        }
    }
    void statusOfEveryOutcome() {
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(QString, said);
        // The exit status is checked against the table for each outcome.
        QCOMPARE(openExitStatus(TOpenOutcome(outcome)), status);
        // The message is built from a fixed path and must be exactly the bracketed path followed
        // by the row's text.
        QCOMPARE(openOutcomeText({TOpenOutcome(outcome), u"/x/a.mkv"_s}), u"[/x/a.mkv]"_s + said);
    }

    // The table above has a row for every outcome there is.
    void everyOutcomeHasARow() {
        // Collects the outcomes the table covers, to compare against the full list
        // kAllOpenOutcomes.
        QSet<int> inTable;
        for (const Row& row : kRows) {
            inTable << int(row.outcome);
        }
        QSet<int> outcomes;
        for (TOpenOutcome outcome : kAllOpenOutcomes) {
            outcomes << int(outcome);
        }
        QCOMPARE(inTable, outcomes);
        // Comparing sizes as well catches a duplicate row, which would leave both sets equal.
        // Example: two rows for Missing would give 15 rows against 14 outcomes.
        QCOMPARE(int(std::size(kRows)), int(std::size(kAllOpenOutcomes)));
    }
};

// Runs without a GUI application object, since neither test creates a window.
QTEST_GUILESS_MAIN(TestExitStatus)
#include "tst_exit_status.moc"
