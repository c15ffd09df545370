#include "answer_parsing.h"
#include "answer_reader.h"
#include "command_dispatch.h"
#include "main_settings.h"
#include "ordered_json.h"
#include "player_emulator.h"
#include "player_entry.h"
#include "protocol_fixtures.h"
#include "settings.h"
#include "transport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records what the answer handler asks of the window, in order, with the
// poll delay pending at each Set_Timer_Refresh.
class RecordingView final : public IAnswerView {
public:
    void Set_Text_Mode(int mode) override {
        calls << u"Set_Text_Mode "_s + QString::number(mode);
        // The window's text mode sets its own delay and applies it.
        Main_Settings.n_Key_Press = mode == 1 ? 30 : 2;
        Set_Timer_Refresh();
    }
    void Set_Timer_Refresh() override {
        calls << u"Set_Timer_Refresh "_s + QString::number(Main_Settings.n_Key_Press);
        if (Main_Settings.n_Key_Press > 0) {
            appliedDelay = Main_Settings.n_Key_Press;
        }
        Main_Settings.n_Key_Press = 0;
    }
    void Set_Volume() override { calls << u"Set_Volume"_s; }
    void Set_Track() override { calls << u"Set_Track"_s; }
    void Show_Log_Values() override { calls << u"Show_Log_Values"_s; }
    void Set_Status_Bar() override { calls << u"Set_Status_Bar"_s; }
    void Repaint_Play_Pause() override { calls << u"Repaint_Play_Pause"_s; }
    void Restart_Status_Push() override { calls << u"Restart_Status_Push"_s; }
    void Show_No_Answer() override { calls << u"Show_No_Answer"_s; }

    bool displayed() const { return calls.contains(u"Set_Status_Bar"_s); }

    QStringList calls;
    int appliedDelay = 0;
};

QString duneXml(const QList<std::pair<QString, QString>>& params) {
    QString text;
    for (const auto& [name, value] : params) {
        text += u"<param name=\""_s + name + u"\" value=\""_s + value + u"\"/>\r\n"_s;
    }
    return text;
}

void usePlayer(int family, const QString& entry = {}) {
    Settings.n_TypePlayer = family;
    Settings.s_ActivePlayer = entry;
}

}  // namespace

class TestAnswerParsing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        Main_Settings = T_Main_Settings();
        Settings = TSettings();
    }

    void orderedJson() {
        const TJsonValue value =
            Parse_Json(u" {\"z\": 1, \"a\": {\"t\": \"say \\\"hi\\\" \\u00e9\", \"n\": [1, -2.5e3, true, null]}} "_s);
        QCOMPARE(value.members.at(0).first, u"z"_s);  // document order, not sorted
        QCOMPARE(value.toCompactText(), u"{\"z\":1,\"a\":{\"t\":\"say \\\"hi\\\" é\",\"n\":[1,-2.5e3,true,null]}}"_s);
        // What the writer writes reads back as the same text, whatever it holds.
        TJsonValue tricky;
        tricky.kind = TJsonValue::String;
        tricky.text = u"q\" b\\ n\n r\r t\t f\f b\b c\u0001\u001f /"_s;
        QCOMPARE(Parse_Json(tricky.toCompactText()).text, tricky.text);
        QCOMPARE(Parse_Json(u'{' + TJsonValue::pairText(u"k\"\n"_s, tricky) + u'}').members.at(0).first, u"k\"\n"_s);
        for (const QString& bad : {u""_s, u"{"_s, u"{\"a\":}"_s, u"[1,]"_s, u"{} x"_s, u"01"_s, u"{'a':1}"_s,
                                   QString(QString(300, u'[') + QString(300, u']'))}) {
            QVERIFY_THROWS_EXCEPTION(EJsonError, Parse_Json(bad));
        }
    }

    void duneStatus() {
        usePlayer(pfDune);
        RecordingView view;
        const QString answer = duneXml({{u"protocol_version"_s, u"4"_s},
                                        {u"player_state"_s, u"file_playback"_s},
                                        {u"playback_state"_s, u"playing"_s},
                                        {u"playback_position"_s, u"30"_s},
                                        {u"playback_duration"_s, u"120"_s},
                                        {u"playback_volume"_s, u"35"_s},
                                        {u"playback_url"_s, u"smb://nas/Movies/Rock &amp; Roll.mkv"_s}});
        LoadMemo(view, u"http://127.0.0.1"_s, u"/cgi-bin/do?cmd=status"_s, answer);
        const T_Main_Settings& m = Main_Settings;
        QCOMPARE(m.s_Code_Status, u"200"_s);
        QCOMPARE(m.n_PosCurr, 30);
        QCOMPARE(m.n_PosMaxVal, 120);
        QCOMPARE(m.n_Pos_Volume, 35);
        QCOMPARE(m.s_Model, u"Dune"_s);             // no product name
        QCOMPARE(m.s_Title, u"Rock & Roll.mkv"_s);  // no caption: the address's file name, "&amp;" decoded
        QVERIFY(m.s_Responce.contains(u"&amp;"));   // kept as received
        QCOMPARE(view.calls, (QStringList{u"Set_Text_Mode 0"_s, u"Set_Timer_Refresh 2"_s, u"Set_Timer_Refresh 2"_s,
                                          u"Set_Volume"_s, u"Set_Track"_s, u"Show_Log_Values"_s, u"Set_Status_Bar"_s,
                                          u"Repaint_Play_Pause"_s, u"Restart_Status_Push"_s}));
    }

    void pollDelay_data() {
        QTest::addColumn<QString>("playerState");
        QTest::addColumn<QString>("playbackState");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("delay");
        QTest::newRow("playing") << u"file_playback"_s << u"playing"_s << 5 << 100 << 2;
        QTest::newRow("initializing") << u"file_playback"_s << u"initializing"_s << 5 << 100 << 2;
        QTest::newRow("paused") << u"file_playback"_s << u"paused"_s << 5 << 100 << 4;
        QTest::newRow("nothing plays") << u"file_playback"_s << u"stopped"_s << 0 << 100 << 6;
        QTest::newRow("standby") << u"standby"_s << u""_s << 0 << 0 << 15;
        QTest::newRow("navigator") << u"navigator"_s << u""_s << 0 << 0 << 4;
    }
    void pollDelay() {
        QFETCH(QString, playerState);
        QFETCH(QString, playbackState);
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(int, delay);
        // A Zappiti answer reads no position: what an earlier player left counts.
        usePlayer(pfZappiti);
        Main_Settings.n_PosCurr = position;
        Main_Settings.n_PosMaxVal = duration;
        Main_Settings.s_Playback_State = playbackState;
        RecordingView view;
        LoadMemo(view, {}, u"/zpt?q=status"_s, u"response_type:"_s + playerState + u",volume:20}"_s);
        QCOMPARE(Main_Settings.s_Player_State, playerState);
        QCOMPARE(Main_Settings.n_PosCurr, position);
        QCOMPARE(view.appliedDelay, delay);
    }

    void textField_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("delay");
        QTest::newRow("text offered") << duneXml({{u"player_state"_s, u"navigator"_s}, {u"text"_s, u"Ré"_s}}) << true
                                      << 30;
        QTest::newRow("text not available")
            << duneXml({{u"player_state"_s, u"navigator"_s}, {u"error_description"_s, u"text not available"_s}})
            << false << 4;
        QTest::newRow("no text element") << duneXml({{u"player_state"_s, u"navigator"_s}}) << false << 4;
    }
    void textField() {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        QFETCH(int, delay);
        usePlayer(pfDune);
        RecordingView view;
        LoadMemo(view, {}, u"/cgi-bin/do?cmd=get_text"_s, answer);
        QCOMPARE(view.calls.contains(u"Set_Text_Mode 1"_s), opens);
        QVERIFY(!view.calls.contains(u"Set_Text_Mode 0"_s));
        QCOMPARE(view.appliedDelay, delay);
        QCOMPARE(Main_Settings.s_Text, opens ? u"Ré"_s : u""_s);
    }

    void duneJsonInterfaceState() {
        usePlayer(pfDune);
        RecordingView view;
        const QString path = u"/cgi-bin/do?cmd=ui_state&result_syntax=json"_s;
        LoadMemo(view, {}, path,
                 u"{\n  \"protocol_version\": \"6\",\n  \"player_state\": \"navigator\",\n"
                 u"  \"ui_state\": {\"screen\": \"main\"},\n  \"playback_state\": \"stopped\"\n}"_s);
        QCOMPARE(Main_Settings.n_Protocol_Version, 6);
        QCOMPARE(Main_Settings.s_Player_State, u"navigator"_s);
        QCOMPARE(Main_Settings.s_Playback_State, u"stopped"_s);  // the last pair, without its quote
        QVERIFY(view.displayed());

        // Not JSON: the handling stops with the one error line and no display.
        LogCapture log;
        RecordingView second;
        LoadMemo(second, {}, path, duneXml({{u"player_state"_s, u"standby"_s}}));
        QCOMPARE(log.lines, QStringList{u"Error: [5035] "_s});
        QVERIFY(second.calls.isEmpty());
    }

    void numberThatIsNoWholeNumber() {
        usePlayer(pfDune);
        LogCapture log;
        RecordingView view;
        LoadMemo(view, {}, u"/cgi-bin/do?cmd=status"_s,
                 duneXml({{u"player_state"_s, u"file_playback"_s}, {u"playback_position"_s, u"12.5"_s}}));
        QCOMPARE(log.lines, QStringList{u"Error: [5035] "_s});
        QVERIFY(view.calls.isEmpty());                    // no delay, no display, no push
        QCOMPARE(Main_Settings.s_Code_Status, u"200"_s);  // what was read before stays
    }

    void zidooAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("playerState");
        QTest::addColumn<QString>("playbackState");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileUrl");
        QTest::newRow("music playing")
            << u"/ZidooMusicControl/getPlayStatus"_s
            << u"{\"status\":200,\"isPlay\":true,\"music\":{\"title\":\"Song \\\"A\\\"\",\"url\":\"/mnt/a.flac\"},"
               u"\"state\":{\"playing\":true,\"position\":1500,\"duration\":200000}}"_s
            << u"ZidooMusicControl"_s << u"playing"_s << 1500 << 2 << u"Song \"A\""_s << u"/mnt/a.flac"_s;
        QTest::newRow("video paused")
            << u"/ZidooVideoPlay/getPlayStatus"_s
            << u"{\"status\":200,\"video\":{\"status\":0,\"currentPosition\":60000,\"duration\":7200000,"
               u"\"path\":\"/mnt/film.mkv\",\"title\":\"Film\"}}"_s
            << u"ZidooVideoPlay"_s << u"paused"_s << 60000 << 4 << u"Film"_s << u"/mnt/film.mkv"_s;
        // Every escape survives the walk into the video block.
        QTest::newRow("video playing, title with escapes")
            << u"/ZidooVideoPlay/getPlayStatus"_s
            << u"{\"status\":200,\"video\":{\"status\":1,\"currentPosition\":5000,\"duration\":7200000,"
               u"\"path\":\"/mnt/a\\\\b \\\"c\\\".mkv\",\"title\":\"A\\\\B\\nC\\tD \\\"E\\\" \\u0001\"}}"_s
            << u"ZidooVideoPlay"_s << u"playing"_s << 5000 << 2 << u"A\\B\nC\tD \"E\" \u0001"_s
            << u"/mnt/a\\b \"c\".mkv"_s;
        QTest::newRow("key press") << u"/ZidooControlCenter/RemoteControl/sendkey"_s << u"{\"status\":200}"_s
                                   << u"navigator"_s << u""_s << 0 << 4 << QString() << QString();
    }
    void zidooAnswers() {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        QFETCH(QString, playerState);
        QFETCH(QString, playbackState);
        QFETCH(int, position);
        QFETCH(int, delay);
        QFETCH(QString, title);
        QFETCH(QString, fileUrl);
        usePlayer(pfZidoo);
        Main_Settings.n_Protocol_Version = 5;
        RecordingView view;
        LogCapture log;
        LoadMemo(view, {}, path, answer);
        QCOMPARE(log.lines, QStringList());
        QCOMPARE(Main_Settings.s_Code_Status, u"200"_s);
        QCOMPARE(Main_Settings.s_Player_State, playerState);
        QCOMPARE(Main_Settings.s_Playback_State, playbackState);
        QCOMPARE(Main_Settings.n_PosCurr, position);
        QCOMPARE(Main_Settings.n_Protocol_Version, 0);
        QCOMPARE(view.appliedDelay, delay);
        QVERIFY(!view.calls.contains(u"Set_Text_Mode 0"_s));  // the text panel is Dune HD's only
        QCOMPARE(Main_Settings.s_Title, title);
        QCOMPARE(Main_Settings.s_File_Url, fileUrl);
    }

    // What plays is kept through key press answers, for the seek path, and
    // forgotten once the status says nothing plays.
    void zidooKeepsWhatPlays() {
        usePlayer(pfZidoo);
        RecordingView view;
        LoadMemo(view, {}, u"/ZidooVideoPlay/getPlayStatus"_s,
                 u"{\"status\":200,\"video\":{\"status\":1,\"currentPosition\":5000,\"duration\":9000}}"_s);
        QCOMPARE(Main_Settings.s_Zidoo_Playing, u"ZidooVideoPlay"_s);
        LoadMemo(view, {}, u"/ZidooControlCenter/RemoteControl/sendkey"_s, u"{\"status\":200}"_s);
        QCOMPARE(Main_Settings.s_Player_State, u"navigator"_s);
        QCOMPARE(Main_Settings.s_Zidoo_Playing, u"ZidooVideoPlay"_s);
        LoadMemo(view, {}, u"/ZidooMusicControl/getPlayStatus"_s,
                 u"{\"status\":200,\"isPlay\":true,\"state\":{\"playing\":true}}"_s);
        QCOMPARE(Main_Settings.s_Zidoo_Playing, u"ZidooMusicControl"_s);
        LoadMemo(view, {}, u"/ZidooVideoPlay/getPlayStatus"_s, u"{\"status\":804}"_s);
        QCOMPARE(Main_Settings.s_Zidoo_Playing, QString());
    }

    void zidooCodeZeroPollsSoon() {
        usePlayer(pfZidoo);
        RecordingView view;
        LoadMemo(view, {}, u"/ZidooControlCenter/RemoteControl/sendkey"_s, u"{\"status\":0}"_s);
        QCOMPARE(view.calls.first(), u"Set_Timer_Refresh 2"_s);
        QCOMPARE(view.appliedDelay, 2);
    }

    void zidooWalkFailures() {
        usePlayer(pfZidoo);
        Main_Settings.s_Code_Status = u"earlier"_s;
        LogCapture log;
        Main_Settings.s_Zidoo_Play_Status = u"/ZidooMusicControl/getPlayStatus"_s;
        Parse_Zidoo_Json(u"main"_s, u"not json"_s);
        QCOMPARE(log.startingWith(u"Error: [5101] ["_s).size(), 1);
        QCOMPARE(Main_Settings.s_Code_Status, u"earlier"_s);

        // A failing nested walk ends only itself; the outer walk goes on.
        log.lines.clear();
        Parse_Zidoo_Json(u"main"_s, u"{\"state\":{\"position\":1.5},\"isPlay\":true,\"status\":200}"_s);
        QCOMPARE(log.startingWith(u"Error: [5101] ["_s).size(), 1);
        QCOMPARE(Main_Settings.s_isPlay, u"true"_s);
        QCOMPARE(Main_Settings.s_Code_Status, u"200"_s);
    }

    // A nested object whose strings hold a backslash or a line break is walked
    // like any other: its compact text is JSON again.
    void zidooNestedStringsWithEscapes() {
        usePlayer(pfZidoo);
        LogCapture log;
        RecordingView view;
        LoadMemo(view, {}, u"/ZidooVideoPlay/getPlayStatus"_s,
                 u"{\"status\":200,\"video\":{\"status\":1,\"currentPosition\":5000,\"duration\":9000,"
                 u"\"path\":\"\\\\\\\\nas\\\\Films\\\\A.mkv\",\"title\":\"Line\\nbreak\"}}"_s);
        QVERIFY2(log.startingWith(u"Error: [5101]"_s).isEmpty(), qPrintable(log.lines.join(u'\n')));
        QCOMPARE(Main_Settings.n_PosCurr, 5000);
        QCOMPARE(Main_Settings.s_Playback_State, u"playing"_s);
        // Values read back as the player sent them, their escapes decoded.
        QCOMPARE(Main_Settings.s_File_Url, u"\\\\nas\\Films\\A.mkv"_s);
        QCOMPARE(Main_Settings.s_Title, u"Line\nbreak"_s);

        const TJsonValue value = Parse_Json(u"{\"a\":\"back\\\\slash \\\" \\t\"}"_s);
        QCOMPARE(Parse_Json(value.toCompactText()).toCompactText(), value.toCompactText());
    }

    // The request chain runs against an emulated Zidoo player.
    void zidooRequestChain() {
        emulator::PlayerEmulator zidoo(emulator::Family::Zidoo);
        QVERIFY(zidoo.listen());
        usePlayer(pfZidoo, u"Zidoo Z9X ["_s + zidoo.hostAndPort() + u']');
        RecordingView view;
        // The parser names the next request and its owner sends it, as the
        // window's answer reader does; here without a handler, so that the
        // player's answers end the chain.
        std::optional<TSendCommand> next =
            LoadMemo(view, {}, u"/ZidooMusicControl/getPlayStatus"_s, u"{\"status\":200,\"isPlay\":false}"_s);
        QCOMPARE(next, std::optional<TSendCommand>(cmVideoStatus));
        QVERIFY(view.calls.isEmpty());  // no delay, no display, no push
        QCOMPARE(Main_Settings.s_Playback_State, u""_s);
        Send(nullptr, *next, {}, smThreaded);
        QTRY_COMPARE(zidoo.requestCount(), 1);
        QCOMPARE(zidoo.requestLines().at(0), QByteArray("GET /ZidooVideoPlay/getPlayStatus HTTP/1.1"));

        next = LoadMemo(view, {}, u"/ZidooVideoPlay/getPlayStatus"_s, u"{\"status\":404}"_s);
        QCOMPARE(next, std::optional<TSendCommand>(cmModel));
        Send(nullptr, *next, {}, smThreaded);
        QTRY_COMPARE(zidoo.requestCount(), 2);
        QCOMPARE(zidoo.requestLines().at(1), QByteArray("GET /ZidooControlCenter/getModel HTTP/1.1"));
        QTRY_COMPARE(pendingRequestCount(), 0);
        QCOMPARE(zidoo.requestCount(), 2);  // exactly one request each
        // A successful answer asks for nothing more.
        QCOMPARE(LoadMemo(view, {}, u"/ZidooVideoPlay/getPlayStatus"_s, u"{\"status\":200}"_s), std::nullopt);
    }

    // A Zidoo that answers every request with a code the chain does not
    // know, or with no JSON at all, is asked for its model once per poll:
    // each poll costs its music status and one model request, and the next
    // poll tries again.
    void zidooChainIsBoundedPerPoll_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("errorLinesPerPoll");
        QTest::newRow("status 804") << QByteArray("{\"status\":804}") << 0;
        QTest::newRow("no JSON") << QByteArray("<html>busy</html>") << 2;
        QTest::newRow("empty") << QByteArray() << 2;
    }
    void zidooChainIsBoundedPerPoll() {
        QFETCH(QByteArray, body);
        QFETCH(int, errorLinesPerPoll);
        emulator::PlayerEmulator zidoo(emulator::Family::Zidoo);
        QVERIFY(zidoo.listen());
        emulator::CannedAnswer canned;
        canned.body = body;
        zidoo.setCannedAnswer(canned);
        usePlayer(pfZidoo, u"Zidoo Z9X ["_s + zidoo.hostAndPort() + u']');
        RecordingView view;
        const auto reader = std::make_shared<TAnswerReader>(view);
        LogCapture log;
        for (int poll = 1; poll <= 2; ++poll) {
            Send(nullptr, cmStatus, {}, smThreaded, {}, {reader, nullptr});
            // A follow-up is sent while its answer is delivered, so the count
            // drops to 0 only when the chain has ended.
            QTRY_COMPARE(pendingRequestCount(), 0);
            QCOMPARE(zidoo.requestCount(), 2 * poll);
            QCOMPARE(zidoo.requestLines().at(2 * poll - 2),
                     QByteArray("GET /ZidooMusicControl/getPlayStatus HTTP/1.1"));
            QCOMPARE(zidoo.requestLines().at(2 * poll - 1), QByteArray("GET /ZidooControlCenter/getModel HTTP/1.1"));
            QCOMPARE(log.startingWith(u"Error: [5101]"_s).size(), errorLinesPerPoll * poll);
        }
    }

    // After a switch of players, a late answer of the previous one is not
    // read as the new player's state; the active player's answer is.
    void onlyTheActivePlayersAnswersAreRead() {
        usePlayer(pfDune, u"Dune B [127.0.0.1:2]"_s);
        RecordingView view;
        const auto reader = std::make_shared<TAnswerReader>(view);
        const QString answer = duneXml({{u"player_state"_s, u"file_playback"_s},
                                        {u"playback_state"_s, u"playing"_s},
                                        {u"playback_caption"_s, u"Old film"_s}});
        reader->LoadMemo(u"http://127.0.0.1:1"_s, u"/cgi-bin/do?cmd=status"_s, answer);
        QVERIFY(view.calls.isEmpty());
        QVERIFY(Main_Settings.s_Title.isEmpty());
        reader->LoadMemo(u"http://127.0.0.1:2"_s, u"/cgi-bin/do?cmd=status"_s, answer);
        QCOMPARE(Main_Settings.s_Title, u"Old film"_s);
    }

    // A request that gets no usable answer, threaded or waited for, is said
    // on the view while it was the active player's; a late one of the player
    // before a switch is not.
    void noAnswerOfTheActivePlayerIsShown_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("active");
        QTest::newRow("threaded, active player") << int(smThreaded) << true;
        QTest::newRow("waited for, active player") << int(smWait) << true;
        QTest::newRow("threaded, player before") << int(smThreaded) << false;
        QTest::newRow("waited for, player before") << int(smWait) << false;
    }
    void noAnswerOfTheActivePlayerIsShown() {
        QFETCH(int, mode);
        QFETCH(bool, active);
        emulator::PlayerEmulator player(emulator::Family::Dune);
        QVERIFY(player.listen());
        player.setFault({emulator::Fault::HttpError});
        const QString entry = u"Dune A ["_s + player.hostAndPort() + u']';
        usePlayer(pfDune, active ? entry : u"Dune B [127.0.0.1:2]"_s);
        RecordingView view;
        const auto reader = std::make_shared<TAnswerReader>(view);
        LogCapture log;
        Send(nullptr, cmStatus, {}, TSendMode(mode), entry, {reader, nullptr});
        QTRY_COMPARE(pendingRequestCount(), 0);
        QCOMPARE(player.requestCount(), 1);
        QCOMPARE(view.calls, active ? QStringList{u"Show_No_Answer"_s} : QStringList());
    }

    // Each emulated family's status answer, fetched through the transport,
    // reads into the live state.
    void pollsOfTheEmulators_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("playerState");
        QTest::newRow("Dune HD") << int(pfDune) << u"navigator"_s;
        // Nothing plays: music status, video status (no success), then the model.
        QTest::newRow("Zidoo") << int(pfZidoo) << u"navigator"_s;
        QTest::newRow("Zappiti") << int(pfZappiti) << u"navigator"_s;
    }
    void pollsOfTheEmulators() {
        QFETCH(int, family);
        QFETCH(QString, playerState);
        const auto kind = family == pfDune    ? emulator::Family::Dune
                          : family == pfZidoo ? emulator::Family::Zidoo
                                              : emulator::Family::Zappiti;
        emulator::PlayerEmulator player(kind);
        QVERIFY(player.listen());
        const QString words[] = {u"Dune"_s, u"Zidoo"_s, u"Zappiti"_s};
        usePlayer(family, words[family] + u" ["_s + player.hostAndPort() + u']');
        RecordingView view;
        // Reads the answers and sends what they ask for next, as the window does.
        const auto reader = std::make_shared<TAnswerReader>(view);
        LogCapture log;
        Send(nullptr, cmStatus, {}, smThreaded, {}, {reader, nullptr});
        QTRY_COMPARE(Main_Settings.s_Player_State, playerState);
        QTRY_COMPARE(pendingRequestCount(), 0);
        QCOMPARE(Main_Settings.s_Code_Status, u"200"_s);
        QVERIFY2(log.startingWith(u"Error"_s).isEmpty(), qPrintable(log.lines.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestAnswerParsing)
#include "tst_answer_parsing.moc"
