#include "held_paint.h"
#include "log_window.h"
#include "main_settings.h"
#include "module_trace.h"
#include "page_control.h"
#include "settings.h"
#include "switch_button.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

}  // namespace

class TestLogWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TF_Log> m_log;

    // The memo's lines with each leading time replaced by "T".
    QStringList lines() const {
        static const QRegularExpression time(u"^\\[[^\\]]*\\]"_s);
        QStringList result;
        const QString text = m_log->logText();
        if (text.isEmpty()) {
            return result;
        }
        for (QString line : text.split(u'\n')) {
            result << line.replace(time, u"[T]"_s);
        }
        return result;
    }
    void logAll(const QStringList& messages) {
        for (const QString& message : messages) {
            m_log->Log(message);
        }
    }

private Q_SLOTS:
    void init() {
        m_log = std::make_unique<TF_Log>();
        m_log->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_log.get()));
        Set_Module(u"Mod"_s, 0);
        Settings.n_TypePlayer = 0;
    }
    void cleanup() { m_log.reset(); }

    void foldsRepeats_data() {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("three times") << QStringList{u"A"_s, u"A"_s, u"A"_s} << QStringList{u"[T][Mod][2]: A"_s};
        QTest::newRow("A B A") << QStringList{u"A"_s, u"B"_s, u"A"_s} << QStringList{u"[T]: B"_s, u"[T][Mod][1]: A"_s};
        QTest::newRow("A B C D A") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"A"_s}
                                   << QStringList{u"[T]: A"_s, u"[T]: D"_s, u"[T]: C"_s, u"[T]: B"_s, u"[T]: A"_s};
        // A new line resets the counters: the later repeat counts from 1.
        QTest::newRow("count restarts") << QStringList{u"A"_s, u"A"_s, u"B"_s, u"A"_s}
                                        << QStringList{u"[T]: B"_s, u"[T][Mod][1]: A"_s};
        QTest::newRow("line breaks and blanks") << QStringList{u"  x\r\ny \t"_s, u"x; y"_s, u"p\nq"_s}
                                                << QStringList{u"[T]: p; q"_s, u"[T][Mod][1]: x; y"_s};
        QTest::newRow("empty text") << QStringList{u"  "_s} << QStringList{u"[T]: "_s};
        QTest::newRow("text with the marker")
            << QStringList{u"a]: b"_s, u"a]: b"_s} << QStringList{u"[T][Mod][1]: a]: b"_s};
    }
    void foldsRepeats() {
        QFETCH(QStringList, messages);
        QFETCH(QStringList, expected);
        logAll(messages);
        QCOMPARE(lines(), expected);
    }

    void ignoresLinesWhileHidden() {
        m_log->Log(u"A"_s);
        m_log->hide();
        logAll({u"B"_s, u"A"_s});
        m_log->show();
        m_log->Log(u"A"_s);  // counts from the first repeat: nothing was folded while hidden
        QCOMPARE(lines(), QStringList{u"[T][Mod][1]: A"_s});
    }

    // The 501st new line empties the log and becomes its only line.
    void emptiesAfter500Lines() {
        for (int i = 1; i <= TF_Log::kMaxLines; ++i) {
            m_log->Log(QString::number(i));
        }
        QCOMPARE(lines().size(), 500);
        m_log->Log(u"new"_s);
        QCOMPARE(lines(), QStringList{u"[T]: new"_s});
        m_log->Log(u"new"_s);
        QCOMPARE(lines(), QStringList{u"[T][Mod][1]: new"_s});
    }

    // A repeat that arrives when the log is due to be emptied shows again as
    // the only line and is not counted, so 500 more new lines fit.
    void repeatAtTheEmptying() {
        for (int i = 1; i <= TF_Log::kMaxLines; ++i) {
            m_log->Log(QString::number(i));
        }
        m_log->Log(u"500"_s);
        QCOMPARE(lines(), QStringList{u"[T]: 500"_s});
        for (int i = 1; i <= TF_Log::kMaxLines; ++i) {
            m_log->Log(u"n"_s + QString::number(i));
        }
        QCOMPARE(lines().size(), 501);
        m_log->Log(u"last"_s);
        QCOMPARE(lines(), QStringList{u"[T]: last"_s});
    }

    void answerPageByFamily_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<int>("linesAfter");
        // Zidoo answers pile up, newest on top, until more than 250 lines.
        QTest::newRow("Zidoo 250") << 1 << 250 << 252;
        QTest::newRow("Zidoo 251") << 1 << 251 << 2;
        QTest::newRow("Dune") << 0 << 251 << 2;
        QTest::newRow("Zappiti") << 2 << 10 << 2;
    }
    void answerPageByFamily() {
        QFETCH(int, family);
        QFETCH(int, linesBefore);
        QFETCH(int, linesAfter);
        QStringList old;
        for (int i = 0; i < linesBefore; ++i) {
            old << u"old"_s + QString::number(i);
        }
        m_log->scMemo_Response->setPlainText(old.join(u'\n'));
        Settings.n_TypePlayer = family;
        m_log->Memo(u"{\n\"status\":200}"_s);
        QPlainTextEdit* memo = m_log->scMemo_Response;
        QCOMPARE(memo->document()->blockCount(), linesAfter);
        QCOMPARE(memo->document()->firstBlock().text(), u"{"_s);
        QCOMPARE(memo->textCursor().selectionStart(), 0);
        QCOMPARE(memo->textCursor().selectedText(), u"{"_s);
    }

    // A line, an answer or the player's state shown runs no other event: a
    // handler that logs is not entered again from inside its own line, and
    // no other handler runs in its middle.
    void runsNoOtherEvent_data() {
        QTest::addColumn<int>("call");
        QTest::newRow("log line") << 0;
        QTest::newRow("answer page") << 1;
        QTest::newRow("value fields with the answer page") << 2;
    }
    void runsNoOtherEvent() {
        QFETCH(int, call);
        m_log->scGPPC_Log->setCurrentIndex(1);
        bool ran = false;
        QMetaObject::invokeMethod(
            this, [&ran]() { ran = true; }, Qt::QueuedConnection);
        for (int i = 0; i < 3; ++i) {
            if (call == 0) {
                m_log->Log(u"line "_s + QString::number(i));
            } else if (call == 1) {
                m_log->Memo(u"answer "_s + QString::number(i));
            } else {
                Main_Settings.s_Responce = u"answer "_s + QString::number(i);
                m_log->Show_Log_Values(Main_Settings, u"Dune"_s);
            }
        }
        QVERIFY(!ran);
        QTRY_VERIFY(ran);  // once the event loop turns
    }

    // The lines of one turn of the event loop paint together after it, not
    // one by one.
    void linesPaintTogether() {
        PaintCounter paints(m_log->scMemo_Log->viewport());
        m_log->Log(u"first"_s);
        QTRY_VERIFY(paints.count > 0);
        paints.count = 0;
        QElapsedTimer lining;
        lining.start();
        for (int i = 0; i < 50; ++i) {
            m_log->Log(u"line "_s + QString::number(i));
        }
        // Inside the turn a line paints only once a whole period has passed
        // (on a slow machine, the turn is long work).
        QVERIFY(paints.count <= lining.elapsed() / HeldPaint::kPeriodMs);
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(lines().first(), u"[T]: line 49"_s);
    }

    // A flood of lines edits the memo once a paint, not once a line: the
    // lines go in together before the paint, and the memo keeps its bound
    // and its order as line by line.
    void floodEditsTheMemoOncePerPaint() {
        m_log->Log(u"first"_s);
        QTRY_COMPARE(lines().size(), 1);
        int edits = 0;
        connect(m_log->scMemo_Log->document(), &QTextDocument::contentsChange, this, [&edits]() { ++edits; });
        QElapsedTimer lining;
        lining.start();
        // The memo empties at its 501st line: after "line 1499" it holds 500 lines.
        for (int i = 0; i < 1999; ++i) {
            m_log->Log(u"line "_s + QString::number(i));
        }
        const qint64 took = lining.elapsed();
        QTRY_VERIFY(edits > 0);
        // An emptying (two changes) and an insert a paint; a paint a period at most.
        QVERIFY2(edits <= 3 * (1 + took / HeldPaint::kPeriodMs), qPrintable(QString::number(edits)));
        const QStringList shown = lines();
        QCOMPARE(shown.size(), 500);
        QCOMPARE(shown.first(), u"[T]: line 1998"_s);
        QCOMPARE(shown.last(), u"[T]: line 1499"_s);
    }

    // During long work on the main thread, when the event loop has not
    // turned since a line was held back for a whole period, the next line
    // paints at once, without the loop.
    void longWorkPaintsAtOnce() {
        PaintCounter paints(m_log->scMemo_Log->viewport());
        m_log->Log(u"first"_s);
        QTRY_VERIFY(paints.count > 0);
        paints.count = 0;
        m_log->Log(u"held"_s);
        QElapsedTimer work;
        work.start();
        while (!work.hasExpired(HeldPaint::kPeriodMs)) {
        }
        QCOMPARE(paints.count, 0);
        m_log->Log(u"after the work"_s);
        QVERIFY(paints.count > 0);
    }

    void wrapSwitch() {
        QCOMPARE(m_log->scMemo_Response->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        m_log->scGPS_Wrap->setChecked(false);
        QCOMPARE(m_log->scMemo_Response->lineWrapMode(), QPlainTextEdit::NoWrap);
    }
};

QTEST_MAIN(TestLogWindow)
#include "tst_log_window.moc"
