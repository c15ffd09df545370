/*
 * Tests Get_Param, which extracts the value for a key from text in a form chosen by its mode
 * number, and the tag helpers Get_Tag and Make_Tag. The rows show one form per first digit: 0 an
 * XML param attribute, 1 a JSON pair, 2 from the key to the end or up to </>, 3 and 4 quoted
 * pairs, 5 key and colon, 6 key and equals sign, and 7 a tag element. Adding a second digit 1
 * strips quotes or blanks. An unknown mode, empty text or a key in other letter case gives an
 * empty result.
 */
#include "key_value.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void getParamCases() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");

    const QString xml =
        uR"(<param name="player_state" value="navigator"/>
<param name="playback_url" value=""/>
<param name="protocol_version_x" value="9"/>)"_s;
    QTest::newRow("0: XML element") << xml << u"player_state"_s << 0 << u"navigator"_s;
    QTest::newRow("0: empty value") << xml << u"playback_url"_s << 0 << u""_s;
    // protocol_version is only the start of protocol_version_x, and the prefix does not match the
    // longer name.
    QTest::newRow("0: start of another key's name") << xml << u"protocol_version"_s << 0 << u""_s;

    const QString json = uR"({"status":200,"model":"Z9X Pro","firmware":"6.4.42"})"_s;
    QTest::newRow("1: string value keeps quotes") << json << u"model"_s << 1 << u"\"Z9X Pro\""_s;
    QTest::newRow("11: without quotes") << json << u"model"_s << 11 << u"Z9X Pro"_s;
    QTest::newRow("11: last pair before }") << json << u"firmware"_s << 11 << u"6.4.42"_s;
    QTest::newRow("1: number") << json << u"status"_s << 1 << u"200"_s;
    // A } inside a string value is dropped from the result: "x}y" comes back as "xy".
    QTest::newRow("1: } inside a value is lost") << uR"({"a":"x}y","b":1})"_s << u"a"_s << 1 << u"\"xy\""_s;

    QTest::newRow("2: to the end of the text") << uR"("status":200)"_s << u"status"_s << 2 << u"200"_s;
    QTest::newRow("2: up to </>") << uR"("k":"v"</>rest)"_s << u"k"_s << 2 << u"\"v\""_s;
    QTest::newRow("21: quotes dropped") << uR"("title":"Song")"_s << u"title"_s << 21 << u"Song"_s;

    QTest::newRow("3: up to quote comma") << uR"({"a": "b", "c": "d"})"_s << u"a"_s << 3 << u" \"b"_s;
    QTest::newRow("31: cleaned") << uR"({"a":"b\"x", "c":1})"_s << u"a"_s << 31
                                 << u"b\\"_s;  // the suffix already took the closing quote
    QTest::newRow("41: Dune JSON pair") << uR"({"player_state": "navigator", "x": "1"})"_s << u"player_state"_s << 41
                                        << u"navigator"_s;
    QTest::newRow("41: last pair before a line break")
        << u"{\"a\": \"1\", \"b\": \"two\"\n}"_s << u"b"_s << 41 << u"two"_s;
    QTest::newRow("41: last pair loses its closing quote too")
        << uR"({"x": "1", "playback_state": "playing"})"_s << u"playback_state"_s << 41 << u"playing"_s;

    const QString zappiti = u"response_type: \"remote\" ,volume:20}"_s;
    QTest::newRow("5: raw") << zappiti << u"response_type"_s << 5 << u" \"remote\" "_s;
    QTest::newRow("51: quotes and blanks go") << zappiti << u"response_type"_s << 51 << u"remote"_s;
    QTest::newRow("51: } ends the value") << zappiti << u"volume"_s << 51 << u"20"_s;
    // Mode 5 matches on the end of a key: type finds response_type.
    QTest::newRow("5: a longer key ending the same matches")
        << u"response_type:remote,"_s << u"type"_s << 5 << u"remote"_s;

    QTest::newRow("6: key=") << u"a=1;b=2"_s << u"b"_s << 6 << u"2"_s;
    QTest::newRow("6: key =") << u"a =1;b = 2"_s << u"b"_s << 6 << u" 2"_s;
    // The form without blanks wins even though b = 1 comes first in the text.
    QTest::newRow("6: the form without blank wins") << u"b = 1;b=2"_s << u"b"_s << 6 << u"2"_s;
    QTest::newRow("61: trimmed") << u"b = 2 ;"_s << u"b"_s << 61 << u"2"_s;

    QTest::newRow("7: tag element") << u"<action> A_Play </action>"_s << u"action"_s << 7 << u" A_Play "_s;
    QTest::newRow("71: trimmed") << u"<action> A_Play </action>"_s << u"action"_s << 71 << u"A_Play"_s;
    // Without a closing tag the result is empty, not the rest of the text.
    QTest::newRow("7: no closing") << u"<action>A_Play"_s << u"action"_s << 7 << u""_s;

    QTest::newRow("unknown mode 9") << json << u"status"_s << 9 << u""_s;
    QTest::newRow("empty text") << u""_s << u"status"_s << 2 << u""_s;
    QTest::newRow("case-sensitive key") << json << u"Status"_s << 1 << u""_s;
}

}  // namespace

class TestKeyValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void getParam_data() { getParamCases(); }
    void getParam() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(Get_Param(text, key, mode), expected);
    }

    void tags_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one element") << Make_Tag(u"A_Play"_s, u"action"_s) << u"action"_s << u"A_Play"_s;
        QTest::newRow("empty value") << Make_Tag(u""_s, u"path"_s) << u"path"_s << u""_s;
        QTest::newRow("first of two") << u"<v>1</v><v>2</v>"_s << u"v"_s << u"1"_s;
        QTest::newRow("opening without closing") << u"<v>1"_s << u"v"_s << u""_s;
        QTest::newRow("among others") << u"<action>A_Play</action><path>\\\\NAS\\a.mkv</path>"_s << u"path"_s
                                      << u"\\\\NAS\\a.mkv"_s;
        QTest::newRow("keys are case-sensitive") << u"<Path>x</Path>"_s << u"path"_s << u""_s;
    }
    void tags() {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        QCOMPARE(Get_Tag(text, tag), expected);
        // Every row of tags_data must give the same value through Get_Tag and through mode 7.
        QCOMPARE(Get_Param(text, tag, 7), expected);
    }

    // Make_Tag takes the value first and the tag name second.
    void makeTag() { QCOMPARE(Make_Tag(u"v"_s, u"k"_s), u"<k>v</k>"_s); }
};

QTEST_GUILESS_MAIN(TestKeyValue)
#include "tst_key_value.moc"
