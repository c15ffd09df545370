/*
 * Checks the helpers that turn player data into display text: time formatting, track percentage,
 * half-to-even rounding and names taken from entries. Each test reads inputs and expected outputs
 * from a data table.
 */
#include "player_entry.h"
#include "state_display.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStateDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secToTime_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << u"00:00"_s;
        QTest::newRow("under a minute") << 59 << u"00:59"_s;
        QTest::newRow("minutes") << 75 << u"01:15"_s;
        QTest::newRow("two minutes") << 120 << u"02:00"_s;
        QTest::newRow("one hour") << 3600 << u"01:00:00"_s;
        QTest::newRow("hours, minutes, seconds") << 3725 << u"01:02:05"_s;
        // Hours keep only two digits, so 100 hours and 61 seconds drop the hundreds and show as
        // "00:01:01".
        QTest::newRow("hundred hours keep two digits") << 100 * 3600 + 61 << u"00:01:01"_s;
        QTest::newRow("123 hours") << 123 * 3600 << u"23:00:00"_s;
        // Any negative time means unknown and shows the placeholder.
        QTest::newRow("unknown") << -1 << u"--:--"_s;
        // The lowest int gives the same placeholder as -1.
        QTest::newRow("far below zero") << std::numeric_limits<int>::min() << u"--:--"_s;
    }
    void secToTime() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(Sec_To_Time(seconds), text);
    }

    void trackPercent_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("percent");
        // A duration of zero or below, or a negative position, gives 0 rather than a division.
        QTest::newRow("no duration") << 30 << 0 << 0;
        QTest::newRow("unknown duration") << 3000 << -1 << 0;
        QTest::newRow("both unknown") << -1 << -1 << 0;
        QTest::newRow("unknown position") << -1 << 120 << 0;
        QTest::newRow("a quarter") << 30 << 120 << 25;
        // 1/8 is 12.5 %, which rounds to the even 12; 3/8 is 37.5 %, which rounds up to the even
        // 38.
        QTest::newRow("half down to even") << 1 << 8 << 12;  // 12.5
        QTest::newRow("half up to even") << 3 << 8 << 38;    // 37.5
        // Positions past the end are not capped at 100.
        QTest::newRow("beyond the end") << 300 << 120 << 250;
        // The ratio alone decides the result, so milliseconds work as well as seconds.
        QTest::newRow("milliseconds") << 2700000 << 5400000 << 50;
        // 2e9/1 would be 2e11 percent, far above int, so the result clamps to the largest int.
        QTest::newRow("far beyond a tiny duration") << 2000000000 << 1 << std::numeric_limits<int>::max();
    }
    void trackPercent() {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(int, percent);
        QCOMPARE(Track_Percent(position, duration), percent);
    }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("2.5001") << 2.5001 << 3;
        // Ties go to the even neighbour below zero as well: -0.5 goes to 0 and -1.5 to -2.
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(Round_Half_Even(value), rounded);
    }

    void nameFromPlayer_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("dune") << u"Dune HD Pro 4K [192.168.1.20]"_s << u"Dune HD Pro 4K"_s;
        QTest::newRow("zappiti") << u"Zappiti [192.168.1.7:8080]"_s << u"Zappiti"_s;
        // Blanks around the name are trimmed.
        QTest::newRow("blanks around") << u"  Zidoo Z9X  [10.0.0.2:9529]"_s << u"Zidoo Z9X"_s;
        // An entry with no bracket, or an empty entry, gives an empty name.
        QTest::newRow("no bracket") << u"Dune"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void nameFromPlayer() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QCOMPARE(Name_From_Player(entry), name);
    }
};

QTEST_APPLESS_MAIN(TestStateDisplay)
#include "tst_state_display.moc"
