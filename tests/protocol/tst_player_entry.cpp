// Reading player entries: the address, the pad's name, and the names that
// found players report about themselves.

#include "player_entry.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Covers reading player entry strings of the form "name [host]", and cleaning names that players
// report before they go into such an entry.
class TestPlayerEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostFromPlayer_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("host");
        QTest::newRow("bare address") << u"Dune HD Pro 4K [192.168.1.20]"_s << u"192.168.1.20"_s;
        QTest::newRow("with port") << u"Zidoo Z9X [10.0.0.2:9529]"_s << u"10.0.0.2:9529"_s;
        // Blanks and tabs inside the brackets are trimmed off the host.
        QTest::newRow("blank before the close") << u"Dune Typo [127.0.0.1:18080 ]"_s << u"127.0.0.1:18080"_s;
        QTest::newRow("blanks on both sides") << u"Dune Typo [  127.0.0.1 ]"_s << u"127.0.0.1"_s;
        QTest::newRow("tab inside") << u"Dune Typo [\t127.0.0.1:8080\t]"_s << u"127.0.0.1:8080"_s;
        // The last "[" is the one that counts, so brackets inside the name cannot supply the
        // address.
        QTest::newRow("brackets in the name") << u"Dune Evil [127.0.0.9:8080] [127.0.1.5]"_s << u"127.0.1.5"_s;
        // Text after the closing bracket is ignored.
        QTest::newRow("text after the address") << u"Dune [127.0.0.1] spare"_s << u"127.0.0.1"_s;
        QTest::newRow("no close") << u"Dune [127.0.0.1"_s << QString();
        // A "]" that comes before the last "[" gives no host at all.
        QTest::newRow("close before the last open") << u"Dune ]127.0.0.1["_s << QString();
        QTest::newRow("no brackets") << u"Dune"_s << QString();
        // Brackets holding only blanks give an empty host.
        QTest::newRow("empty brackets") << u"Dune [ ]"_s << QString();
    }
    void hostFromPlayer() {
        QFETCH(QString, entry);
        QFETCH(QString, host);
        QCOMPARE(Host_From_Player(entry), host);
    }

    void nameFromPlayer_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"Dune HD Pro 4K [192.168.1.20]"_s << u"Dune HD Pro 4K"_s;
        // The name is everything before the last bracketed address, so earlier brackets stay in
        // the name.
        QTest::newRow("brackets in the name") << u"Dune Old [x] [127.0.1.5]"_s << u"Dune Old [x]"_s;
    }
    void nameFromPlayer() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QCOMPARE(Name_From_Player(entry), name);
    }

    void cleanReportedName_data() {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("clean");
        QTest::newRow("ordinary") << u"Dune HD Pro 4K II"_s << u"Dune HD Pro 4K II"_s;
        // Brackets and the bar are removed with nothing put in their place, so the text around
        // them runs together.
        QTest::newRow("brackets and bar") << u"Evil [127.0.0.9:8080]|Dune Fake [127.0.0.8]"_s
                                          << u"Evil 127.0.0.9:8080Dune Fake 127.0.0.8"_s;
        // CR, LF and the paragraph separator are all dropped.
        QTest::newRow("line breaks") << u"A\r\nB\u2029C"_s << u"ABC"_s;
        // The right-to-left override character is dropped, so it cannot reorder how the entry is
        // displayed.
        QTest::newRow("direction override") << u"Box\u202Exx"_s << u"Boxxx"_s;
        // Blanks left at either end once the brackets are gone are trimmed away.
        QTest::newRow("blanks left at the ends") << u" [ x ] "_s << u"x"_s;
        QTest::newRow("non-Latin kept") << u"Дюна 4K"_s << u"Дюна 4K"_s;
        // A 300-character name is cut to kMaxReportedNameLength.
        QTest::newRow("bounded") << QString(300, u'n') << QString(kMaxReportedNameLength, u'n');
        // A character outside the BMP across the bound is not cut in half.
        QTest::newRow("bound on a surrogate pair")
            << QString(QString(kMaxReportedNameLength - 1, u'n') + u"\U0001F600"_s)
            << QString(kMaxReportedNameLength - 1, u'n');
    }
    void cleanReportedName() {
        QFETCH(QString, reported);
        QFETCH(QString, clean);
        QCOMPARE(Clean_Reported_Name(reported), clean);
    }

    // Whatever a player reports, its entry is one entry whose address is the
    // one it answered on.
    void foundEntryKeepsItsAddress_data() {
        QTest::addColumn<QString>("reported");
        QTest::newRow("another address") << u"Evil [127.0.0.9:8080]"_s;
        QTest::newRow("two entries") << u"Evil [127.0.0.9:8080]|Dune Fake [127.0.0.8]"_s;
        QTest::newRow("unclosed") << u"Evil [127.0.0.9"_s;
        QTest::newRow("closing first") << u"] Evil ["_s;
        QTest::newRow("line break") << u"Evil\n[127.0.0.9]"_s;
    }
    void foundEntryKeepsItsAddress() {
        QFETCH(QString, reported);
        // The type name, the reported name and the address it answered on are combined into one
        // entry string.
        const QString entry = Found_Player_Entry(u"Dune"_s, reported, u"127.0.1.5:11080"_s);
        QCOMPARE(Host_From_Player(entry), u"127.0.1.5:11080"_s);
        // The new entry has no bar or line break that could split it into several entries, and
        // exactly one "[", so its address can't be displaced.
        QVERIFY(!entry.contains(u'|'));
        QVERIFY(!entry.contains(u'\n'));
        QCOMPARE(entry.count(u'['), 1);
        // Type_Player must still recognise the entry as a Dune player.
        QCOMPARE(Type_Player(entry), int(pfDune));
    }
};

// Only pure string functions are tested, so no application object is created.
QTEST_APPLESS_MAIN(TestPlayerEntry)
#include "tst_player_entry.moc"
