/*
 * Checks the IP_Controls table and Get_Key_Code. The table must keep fixed cell forms, 95 distinct
 * codes and its row order, trailing blanks included. Get_Key_Code looks a code up exactly and
 * returns the cell of the player family set in Settings.n_TypePlayer, trailing blanks removed; a
 * code or family it does not know gives an empty string. Each test may set the family, and cleanup
 * puts it back to 0 so no row's setting reaches the next one.
 */
#include "ip_controls.h"
#include "settings.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestIpControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Settings.n_TypePlayer = 0; }

    // Catches a mistyped cell: every code, type and key column keeps its form.
    void tableKeepsItsForms() {
        // Four digits with no leading zero; the one descriptive row "3100..31xx" is let through on
        // its own.
        const QRegularExpression code(u"^[1-9][0-9]{3}$"_s);
        // Infrared cells end in "BF00"; rows of the ADD group hold spaced byte strings instead, a
        // trailing blank allowed.
        const QRegularExpression infrared(u"^[0-9A-F]{4}BF00$"_s);
        const QRegularExpression addBytes(u"^00 BF [0-9A-F]{2} [0-9A-F]{2} ?$"_s);
        QSet<QString> codes;
        for (const TIPControl& row : IP_Controls) {
            const QString sCODE = row.sCODE.toString();
            QVERIFY2(code.match(sCODE).hasMatch() || sCODE == u"3100..31xx"_s, qPrintable(sCODE));
            // A code met twice fails the test, so the 95 below counts rows as well as codes.
            QVERIFY2(!codes.contains(sCODE), qPrintable(sCODE));
            codes << sCODE;
            // Only type-0 rows have their Dune cell checked against the two forms.
            QVERIFY(row.iTYPE == 0 || row.iTYPE == 1);
            const QString dune = row.PLAYER_0.toString();
            if (row.iTYPE == 0 && !dune.isEmpty()) {
                const bool added = row.sGROUP == u"ADD"_s;
                QVERIFY2((added ? addBytes : infrared).match(dune).hasMatch(), qPrintable(sCODE + u' ' + dune));
            }
            QVERIFY(row.PLAYER_1.isEmpty() || row.PLAYER_1.startsWith(u"Key."_s));
        }
        QCOMPARE(codes.size(), 95);
    }

    void cellsKeepTheirBlanksAndOrder() {
        QCOMPARE(IP_Controls[0].sCODE, u"1000"_s);
        QCOMPARE(IP_Controls[13].sCODE, u"3100..31xx"_s);
        QCOMPARE(IP_Controls[13].PLAYER_2, u"KEYCODE_A to KEYCODE_Z"_s);
        QCOMPARE(IP_Controls[54].sCODE, u"6190"_s);
        QCOMPARE(IP_Controls[55].sCODE, u"6100"_s);  // Volume 100% stands after 90%
        QCOMPARE(IP_Controls[56].PLAYER_0, u"cmd=status"_s);
        // These cells keep their trailing blank in the table; Get_Key_Code strips it, as the
        // keyCode rows show.
        QCOMPARE(IP_Controls[63].PLAYER_1, u"Key.PopMenu "_s);
        QCOMPARE(IP_Controls[82].PLAYER_0, u"00 BF 4F B0 "_s);
        QCOMPARE(IP_Controls[91].PLAYER_0, u"00 BF 03 FC"_s);
        QCOMPARE(IP_Controls[94].sNAME, u"TV "_s);
        QCOMPARE(IP_Controls[94].PLAYER_0, u"00 BF 63 9C"_s);
    }

    // Family 0, 1 and 2 select the Dune HD, Zidoo and Zappiti columns, as the row names show.
    void keyCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("key");
        QTest::newRow("play, Dune HD") << u"5040"_s << 0 << u"B748BF00"_s;
        QTest::newRow("play, Zidoo") << u"5040"_s << 1 << u"Key.MediaPlay"_s;
        QTest::newRow("play, Zappiti") << u"5040"_s << 2 << u"KEYCODE_MEDIA_PLAY_PAUSE"_s;
        QTest::newRow("trailing blank goes") << u"7080"_s << 1 << u"Key.PopMenu"_s;
        // Only trailing blanks go: the blanks between the bytes stay.
        QTest::newRow("inner blanks stay") << u"9040"_s << 0 << u"00 BF 4F B0"_s;
        QTest::newRow("empty cell") << u"1040"_s << 1 << QString();
        QTest::newRow("empty Zappiti cell") << u"5060"_s << 2 << QString();
        QTest::newRow("own function, Dune HD") << u"7010"_s << 0 << QString();
        QTest::newRow("own function, Zidoo") << u"7010"_s << 1 << QString();
        QTest::newRow("own function, Zappiti") << u"7010"_s << 2 << QString();
        // Lookup goes by the code column only; a key text used as a code finds nothing.
        QTest::newRow("infrared code as keyword") << u"EF10BF00"_s << 0 << QString();
        // The code must match exactly; the given code is not trimmed.
        QTest::newRow("leading blank") << u" 5040"_s << 0 << QString();
        QTest::newRow("trailing blank") << u"5040 "_s << 0 << QString();
        // A family outside 0 to 2 gives an empty string, not another column.
        QTest::newRow("family beyond 2") << u"5040"_s << 3 << QString();
        QTest::newRow("negative family") << u"5040"_s << -1 << QString();
        QTest::newRow("empty code") << QString() << 0 << QString();
        QTest::newRow("descriptive row") << u"3100..31xx"_s << 2 << u"KEYCODE_A to KEYCODE_Z"_s;
        QTest::newRow("first of a shared code") << u"9120"_s << 0 << u"00 BF 47 B8"_s;
    }
    void keyCode() {
        QFETCH(QString, code);
        QFETCH(int, family);
        QFETCH(QString, key);
        // The global setting picks the column before the lookup.
        Settings.n_TypePlayer = family;
        QCOMPARE(Get_Key_Code(code), key);
    }
};

QTEST_GUILESS_MAIN(TestIpControls)
#include "tst_ip_controls.moc"
