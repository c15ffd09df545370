/*
 * Checks that Send turns each command into the right HTTP request for three emulated players, one
 * per family, which listen locally, while a fake network host resolves the share name NAS to an
 * address. Each test sets the global Main_Settings and Settings values and calls Send with a
 * command, a param, a mode and an entry string of the form "name [host:port]". It then waits until
 * pendingRequestCount reaches zero and compares the request lines the emulator logged. init resets
 * the globals and clears every emulator's log before each test. cleanup waits for the queue to
 * drain, so no request leaks into the next test.
 */
#include "command_dispatch.h"
#include "main_settings.h"
#include "player_emulator.h"
#include "protocol_fixtures.h"
#include "settings.h"
#include "transport.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using emulator::Family;
using emulator::PlayerEmulator;

namespace {

// Timeout in milliseconds for qWaitFor and the QTRY macros: a request that never finishes fails
// the test after 15 seconds instead of hanging it.
constexpr int kWait = 15000;

// One row of the command table test: what Send builds for a family.
struct Expectation {
    // Index into m_players and kFamilyNames, in the order initTestCase creates them: 0 Dune, 1
    // Zidoo, 2 Zappiti; it is also stored into Settings.n_TypePlayer.
    int family;
    int command;
    // Text passed to Send as its param, read as UTF-16 through QString::fromUtf16.
    const char16_t* param;
    // Help keyword given to the FakeAction; key commands take their code from it, as the rows for
    // command 0 and 88 show.
    const char16_t* keyword;
    const char* target;  // nullptr: nothing is sent
};

const char16_t kShareFile[] = u"\\\\NAS\\Movies\\Film.mkv";
// The same kind of path with a non-ASCII letter, which must reach the wire UTF-8 percent-encoded
// and, for Zidoo, upper-cased.
const char16_t kUmlautFile[] = u"\\\\NAS\\Filme\\\u00DCber.mkv";

// Worked rows, using init's n_PosCurr 5 and n_PosMaxVal 7201: a Dune relative seek of -10 gives
// position -5, and 50 percent gives 3600. A Zidoo step of 10 gives 10005 and -10 gives -9995, so
// the step is expected in thousandths plus the current position. Dune command 0 expects the key
// code from the action's keyword column; an unknown keyword leaves ir_code empty, while command 88
// sends the keyword as it stands.
constexpr Expectation kTable[] = {
    {0, 0, u"", u"5040", "/cgi-bin/do?cmd=ir_code&ir_code=B748BF00"},
    {0, 0, u"", u"9040", "/cgi-bin/do?cmd=ir_code&ir_code=00%20BF%204F%20B0"},
    {0, 0, u"", u"EF10BF00", "/cgi-bin/do?cmd=ir_code&ir_code="},
    {0, 5, u"", u"", "/cgi-bin/do?cmd=status"},
    {0, 6, u"", u"", nullptr},
    {0, 7, u"", u"", nullptr},
    {0, 10, u"-10", u"", "/cgi-bin/do?cmd=set_playback_state&position=-5"},
    {0, 15, u"", u"", "/cgi-bin/do?cmd=black_screen"},
    {0, 20, u"Caf\u00E9 & Cr\u00E8me", u"", "/cgi-bin/do?cmd=set_text&text=Caf%C3%A9%20%26%20Cr%C3%A8me"},
    {0, 21, u"", u"", "/cgi-bin/do?cmd=get_text"},
    {0, 30, u"35", u"", "/cgi-bin/do?cmd=set_playback_state&volume=35"},
    {0, 31, u"", u"70", "/cgi-bin/do?cmd=set_playback_state&volume=70"},
    {0, 35, u"", u"70", "/cgi-bin/do?cmd=set_playback_state&volume=70"},
    {0, 40, u"", u"", "/cgi-bin/do?cmd=ui_state&result_syntax=json%26result_syntax=json"},
    {0, 50, u"50", u"", "/cgi-bin/do?cmd=set_playback_state&position=3600"},
    {0, 60, u"http://x/a b.mkv", u"", "/cgi-bin/do?cmd=launch_media_url&media_url=http://x/a%20b.mkv"},
    {0, 61, kUmlautFile, u"", "/cgi-bin/do?cmd=launch_media_url&media_url=smb://NAS/Filme/%C3%9Cber.mkv"},
    {0, 70, u"", u"", "/cgi-bin/do?cmd=main_screen"},
    {0, 80, u"", u"", "/cgi-bin/do?cmd=black_screen"},
    {0, 88, u"", u"EF10BF00", "/cgi-bin/do?cmd=ir_code&ir_code=EF10BF00"},
    {0, 100, kShareFile, u"", "/cgi-bin/do?cmd=start_file_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {0, 102, kShareFile, u"", "/cgi-bin/do?cmd=start_dvd_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {0, 103, kShareFile, u"", "/cgi-bin/do?cmd=start_playlist_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {0, 104, kShareFile, u"", "/cgi-bin/do?cmd=start_bluray_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {0, 105, u"http://x/l.m3u", u"", "/cgi-bin/do?cmd=start_playlist_playback&media_url=http://x/l.m3u"},
    {0, 99, u"", u"5040", nullptr},

    {1, 0, u"", u"5070", "/ZidooControlCenter/RemoteControl/sendkey?key=Key.MediaPause"},
    {1, 0, u"", u"7080", "/ZidooControlCenter/RemoteControl/sendkey?key=Key.PopMenu"},
    {1, 5, u"", u"", "/ZidooMusicControl/getPlayStatus"},
    {1, 6, u"", u"", "/ZidooVideoPlay/getPlayStatus"},
    {1, 7, u"", u"", "/ZidooControlCenter/getModel"},
    {1, 10, u"10", u"", "/ZidooVideoPlay/seekTo?positon=10005"},
    {1, 10, u"-10", u"", "/ZidooVideoPlay/seekTo?positon=-9995"},
    {1, 15, u"", u"", nullptr},
    {1, 20, u"a&b", u"", "/cgi-bin/do?cmd=set_text&text=a%26b"},
    {1, 21, u"", u"", "/cgi-bin/do?cmd=get_text"},
    {1, 30, u"35", u"", nullptr},
    {1, 31, u"", u"70", "/cgi-bin/do?cmd=set_playback_state&volume=70"},
    {1, 35, u"", u"70", nullptr},
    {1, 40, u"", u"", nullptr},
    {1, 50, u"50", u"", "/ZidooVideoPlay/seekTo?positon=3600"},
    {1, 60, u"http://x/a.mkv", u"", nullptr},
    {1, 61, kShareFile, u"", nullptr},
    {1, 70, u"", u"", "/cgi-bin/do?cmd=main_screen"},
    {1, 80, u"", u"", "/cgi-bin/do?cmd=black_screen"},
    {1, 88, u"", u"EF10BF00", "/cgi-bin/do?cmd=ir_code&ir_code=EF10BF00"},
    {1, 100, kShareFile, u"",
     "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/192.168.1.5%23MOVIES/FILM.MKV"},
    {1, 100, kUmlautFile, u"",
     "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/192.168.1.5%23FILME/%C3%9CBER.MKV"},
    {1, 100, u"\\\\GHOST\\x\\a.mkv", u"",
     "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/%23X/A.MKV"},
    {1, 100, u"C:\\Movies\\a.mkv", u"", nullptr},
    {1, 102, kShareFile, u"", nullptr},
    {1, 103, u"\\\\NAS\\Music\\list.m3u", u"",
     "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/192.168.1.5%23MUSIC/LIST.M3U"},
    {1, 103, u"\\\\NAS\\Music\\stra\u00DFe.m3u", u"",
     "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/192.168.1.5%23MUSIC/STRA%C3%9FE.M3U"},
    {1, 104, kShareFile, u"", nullptr},
    {1, 105, u"http://x/l.m3u", u"", nullptr},

    {2, 0, u"", u"5040", "/remoteCmd?command=KEYCODE_MEDIA_PLAY_PAUSE"},
    {2, 0, u"", u"5060", "/remoteCmd?command="},
    {2, 5, u"", u"", "/zpt?q=status"},
    {2, 6, u"", u"", nullptr},
    {2, 7, u"", u"", nullptr},
    {2, 10, u"10", u"", nullptr},
    {2, 15, u"", u"", nullptr},
    {2, 20, u"x", u"", "/cgi-bin/do?cmd=set_text&text=x"},
    {2, 21, u"", u"", "/cgi-bin/do?cmd=get_text"},
    {2, 30, u"35", u"", "/cgi-bin/do?cmd=set_playback_state&volume=35"},
    {2, 31, u"", u"70", "/cgi-bin/do?cmd=set_playback_state&volume=70"},
    {2, 35, u"", u"70", "/cgi-bin/do?cmd=set_playback_state&volume=70"},
    {2, 40, u"", u"", nullptr},
    {2, 50, u"50", u"", "/cgi-bin/do?cmd=set_playback_state&position=3600"},
    {2, 60, u"http://x/a.mkv", u"", "/cgi-bin/do?cmd=launch_media_url&media_url=http://x/a.mkv"},
    {2, 61, kShareFile, u"", "/cgi-bin/do?cmd=launch_media_url&media_url=smb://NAS/Movies/Film.mkv"},
    {2, 70, u"", u"", "/cgi-bin/do?cmd=main_screen"},
    {2, 80, u"", u"", "/cgi-bin/do?cmd=black_screen"},
    {2, 88, u"", u"EF10BF00", "/cgi-bin/do?cmd=ir_code&ir_code=EF10BF00"},
    {2, 100, kShareFile, u"", "/cgi-bin/do?cmd=start_file_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {2, 102, kShareFile, u"", "/cgi-bin/do?cmd=start_dvd_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {2, 103, kShareFile, u"", "/cgi-bin/do?cmd=start_playlist_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {2, 104, kShareFile, u"", "/cgi-bin/do?cmd=start_bluray_playback&media_url=smb://NAS/Movies/Film.mkv"},
    {2, 105, u"http://x/l.m3u", u"", "/cgi-bin/do?cmd=start_playlist_playback&media_url=http://x/l.m3u"},
};

// Used only to name data rows; the order must match the family indices in kTable.
const char* const kFamilyNames[] = {"Dune", "Zidoo", "Zappiti"};

// Records every volume hint Send writes, so tests can check the hint even when no request is sent.
class VolumeHint final : public IVolumeHintView {
public:
    void setVolumeHint(const QString& hint) override { hints << hint; }
    // Targets with an empty first slot, which synchronousDispatch fills with a handler, and this
    // view as the volume hint receiver.
    TSendTargets targets() { return {{}, this}; }
    QStringList hints;
};

}  // namespace

class TestCommandDispatch : public QObject {
    Q_OBJECT

private:
    // One emulator per family, created once for the whole run, which is why init must clear their
    // request logs before each test.
    std::unique_ptr<PlayerEmulator> m_players[3];
    // Holds the installed fake host state alive; its names map lets the Zidoo share rows resolve
    // NAS to an address.
    std::shared_ptr<FakeNetworkHost::State> m_hosts;

    // Builds the entry string Send parses: the host and port inside the brackets is what routes
    // the request to the right emulator; entryWithoutAddressSendsNothing shows that entries
    // without a bracketed address reach no player.
    QString entry(int family) const {
        const QString names[] = {u"Dune TestBox"_s, u"Zidoo Z9X"_s, u"Zappiti"_s};
        return names[family] + u" ["_s + m_players[family]->hostAndPort() + u']';
    }
    // Sends and returns the request lines the family's player received.
    QList<QByteArray> sent(int family, const ISendingAction* action, int command, const QString& param, int mode = 1,
                           const TSendTargets& targets = {}) {
        Send(action, TSendCommand(command), param, TSendMode(mode), entry(family), targets);
        // Waits for every queued request, not just this one; on timeout it returns a marker line,
        // so the caller's comparison fails and shows the marker.
        if (!QTest::qWaitFor([]() { return pendingRequestCount() == 0; }, kWait)) {
            return {"requests still pending"};
        }
        // Returns everything logged since the last clearRequests, not only this call's lines;
        // blackScreenState relies on this to collect three sends at once.
        return m_players[family]->requestLines();
    }

private Q_SLOTS:
    void initTestCase() {
        const Family families[] = {Family::Dune, Family::Zidoo, Family::Zappiti};
        for (int i = 0; i < 3; ++i) {
            m_players[i] = std::make_unique<PlayerEmulator>(families[i]);
            // A port that cannot be opened fails the whole run here, before any test sends.
            QVERIFY(m_players[i]->listen());
        }
        // Installed after the emulators and removed in cleanupTestCase by setting the host to
        // nullptr.
        m_hosts = FakeNetworkHost::install();
        m_hosts->names.insert(u"NAS"_s, u"192.168.1.5"_s);
    }
    void cleanupTestCase() { platform::setNetworkHost(nullptr); }
    void init() {
        // Starts from default settings each time, then sets protocol 4, under which a Dune status
        // read is cmd=status; statusFollowsTheProtocolVersion shows that version 5 sends
        // cmd=ui_state.
        Main_Settings = T_Main_Settings();
        Main_Settings.n_Protocol_Version = 4;
        // Current position 5 and duration 7201 are the inputs behind every seek target in kTable.
        Main_Settings.n_PosCurr = 5;
        Main_Settings.n_PosMaxVal = 7201;
        Settings.s_ActivePlayer.clear();
        Settings.n_TypePlayer = 0;
        for (const auto& player : m_players) {
            player->clearRequests();
        }
    }
    // A request still running when a test ends would otherwise land in the next test's log.
    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait); }

    void everyCommandForEveryFamily_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QByteArray>("target");
        for (const Expectation& row : kTable) {
            const QString param = QString::fromUtf16(row.param);
            // Each row is tagged with the family, command and param, so a failure names the row.
            QTest::addRow("%s %d %s", kFamilyNames[row.family], row.command, qPrintable(param))
                << row.family << row.command << param << QString::fromUtf16(row.keyword)
                << (row.target == nullptr ? QByteArray() : QByteArray(row.target));
        }
    }
    void everyCommandForEveryFamily() {
        QFETCH(int, family);
        QFETCH(int, command);
        QFETCH(QString, param);
        QFETCH(QString, keyword);
        QFETCH(QByteArray, target);
        Settings.n_TypePlayer = family;
        Main_Settings.s_Player_State = u"navigator"_s;  // as a Zidoo key press answer leaves it
        // Zidoo seek rows expect the request path to be this value, here /ZidooVideoPlay.
        Main_Settings.s_Zidoo_Playing = u"ZidooVideoPlay"_s;
        const FakeAction action(keyword);
        // Collects log lines while it lives, so failures and built URLs can be checked.
        LogCapture log;
        Send(&action, TSendCommand(command), param, smThreaded, entry(family));
        // With nothing expected, the queue must already be empty when Send returns. No line may
        // start with "Url:" or "Send:", so the command was neither built nor failed.
        if (target.isEmpty()) {
            QCOMPARE(pendingRequestCount(), 0);
            QVERIFY2(log.startingWith(u"Url:"_s).isEmpty() && log.startingWith(u"Send:"_s).isEmpty(),
                     qPrintable(log.lines.join(u'\n')));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        // Exactly one request line may arrive, in the form "GET target HTTP/1.1".
        QCOMPARE(m_players[family]->requestLines(), QList<QByteArray>({"GET " + target + " HTTP/1.1"}));
    }

    // Commands given at once to one player go one after another; a newer
    // absolute set (volume, seek) or status read takes the place of one of
    // its kind that still waits, behind the commands given before it; keys
    // and other commands are never dropped. Each command is "number param",
    // the param also being the action's help keyword.
    void newerSetReplacesAWaitingOne_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<QByteArray>>("targets");
        const QByteArray volume = "/cgi-bin/do?cmd=set_playback_state&volume=";
        const QByteArray position = "/cgi-bin/do?cmd=set_playback_state&position=";
        const QByteArray play = "/cgi-bin/do?cmd=ir_code&ir_code=B748BF00";
        // 41 leaves at once; 42 waits and is replaced by 43, so only two requests arrive.
        QTest::newRow("volume burst") << QStringList{u"30 41"_s, u"30 42"_s, u"30 43"_s}
                                      << QList<QByteArray>{volume + "41", volume + "43"};
        // Command 35 with keyword 70 is an absolute volume set too, so the later 43 replaces it as
        // well.
        QTest::newRow("volume step between")
            << QStringList{u"30 41"_s, u"35 70"_s, u"30 43"_s} << QList<QByteArray>{volume + "41", volume + "43"};
        // 10 percent of 7201 gives 720 and leaves at once; the relative seek, also sent as an
        // absolute position, waits and is replaced by the 30 percent seek, 2160.
        QTest::newRow("seek burst") << QStringList{u"50 10"_s, u"10 10"_s, u"50 30"_s}
                                    << QList<QByteArray>{position + "720", position + "2160"};
        // 42 is dropped, but 43 goes behind the key given before it, not in 42's place in the
        // order.
        QTest::newRow("a key between") << QStringList{u"30 41"_s, u"30 42"_s, u"0 5040"_s, u"30 43"_s}
                                       << QList<QByteArray>{volume + "41", play, volume + "43"};
        // The waiting seek is replaced by the later one, which goes behind the volume 43 given
        // before it.
        QTest::newRow("volume and seek apart") << QStringList{u"30 41"_s, u"50 10"_s, u"30 43"_s, u"50 30"_s}
                                               << QList<QByteArray>{volume + "41", volume + "43", position + "2160"};
        QTest::newRow("keys all go") << QStringList{u"0 5040"_s, u"0 5040"_s, u"0 5040"_s}
                                     << QList<QByteArray>{play, play, play};
        // Three identical status reads give two requests: the second waits and the third replaces
        // it.
        QTest::newRow("status reads") << QStringList{u"5 "_s, u"5 "_s, u"5 "_s}
                                      << QList<QByteArray>{"/cgi-bin/do?cmd=status", "/cgi-bin/do?cmd=status"};
    }
    void newerSetReplacesAWaitingOne() {
        QFETCH(QStringList, commands);
        QFETCH(QList<QByteArray>, targets);
        for (const QString& command : commands) {
            // Everything after the first space; "5 " yields an empty param and an empty keyword.
            const QString param = command.section(u' ', 1);
            const FakeAction action(param);
            Send(&action, TSendCommand(command.section(u' ', 0, 0).toInt()), param, smThreaded, entry(0));
        }
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QList<QByteArray> lines;
        for (const QByteArray& target : targets) {
            lines << "GET " + target + " HTTP/1.1";
        }
        QCOMPARE(m_players[0]->requestLines(), lines);
    }

    // The same request, made synchronously, is handled before Send returns.
    void synchronousDispatch() {
        RecordingHandler handler;
        const FakeAction action(u"5040"_s);
        // smWait with a handler: the handler must have been called exactly once by the time Send
        // returns.
        Send(&action, cmKey, {}, smWait, entry(0), {handler.ref(), nullptr});
        QCOMPARE(handler.calls.size(), 1);
        // The handler's URL ends at "ir_code=", while the wire line below carries the key code, so
        // the two are checked separately.
        QCOMPARE(handler.calls.first().url, u"/cgi-bin/do?cmd=ir_code&ir_code="_s);
        QCOMPARE(m_players[0]->requestLines(),
                 QList<QByteArray>({"GET /cgi-bin/do?cmd=ir_code&ir_code=B748BF00 HTTP/1.1"}));
    }

    void statusFollowsTheProtocolVersion() {
        // Overrides init's version 4 for this test only.
        Main_Settings.n_Protocol_Version = 5;
        QCOMPARE(sent(0, nullptr, 5, {}), QList<QByteArray>({"GET /cgi-bin/do?cmd=ui_state HTTP/1.1"}));
    }

    void blackScreenState() {
        Main_Settings.s_Player_State = u"black_screen"_s;
        // In black-screen state, command 15 sends main_screen instead of black_screen, and the
        // playback commands add black_screen=1.
        sent(0, nullptr, 15, {});
        sent(0, nullptr, 100, QString::fromUtf16(kShareFile));
        const QList<QByteArray> lines = sent(0, nullptr, 103, QString::fromUtf16(kShareFile));
        QCOMPARE(lines, QList<QByteArray>({"GET /cgi-bin/do?cmd=main_screen HTTP/1.1",
                                           "GET /cgi-bin/do?cmd=start_file_playback&black_screen=1"
                                           "&media_url=smb://NAS/Movies/Film.mkv HTTP/1.1",
                                           "GET /cgi-bin/do?cmd=start_playlist_playback&black_screen=1"
                                           "&media_url=smb://NAS/Movies/Film.mkv HTTP/1.1"}));
        m_players[0]->clearRequests();
        // A state that differs only in letter case counts as not black, so command 15 sends
        // black_screen.
        Main_Settings.s_Player_State = u"Black_screen"_s;  // the comparison is exact
        QCOMPARE(sent(0, nullptr, 15, {}), QList<QByteArray>({"GET /cgi-bin/do?cmd=black_screen HTTP/1.1"}));
    }

    // The key comes from the active family's column, whatever the entry's family.
    void keyColumnFollowsTheActiveFamily() {
        // The entry is still Dune's, so the Zidoo key name travels in Dune's ir_code request form.
        Settings.n_TypePlayer = 1;
        const FakeAction action(u"5040"_s);
        QCOMPARE(sent(0, &action, 0, {}),
                 QList<QByteArray>({"GET /cgi-bin/do?cmd=ir_code&ir_code=Key.MediaPlay HTTP/1.1"}));
    }

    void emptyEntryMeansTheActivePlayer() {
        Settings.s_ActivePlayer = entry(2);
        // With no entry argument, Send routes to the player named in Settings.s_ActivePlayer, here
        // the Zappiti emulator.
        Send(nullptr, cmStatus, {}, smThreaded);
        QTRY_COMPARE_WITH_TIMEOUT(m_players[2]->requestCount(), 1, kWait);
    }

    // A Zidoo seek goes to what plays, whatever screen the last answer
    // reported, escaped where a request line needs it; nothing plays, nothing is sent.
    void zidooSeekGoesToWhatPlays_data() {
        QTest::addColumn<QString>("playing");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("video, step") << u"ZidooVideoPlay"_s << 10 << u"10"_s
                                     << QList<QByteArray>{"GET /ZidooVideoPlay/seekTo?positon=10005 HTTP/1.1"};
        QTest::newRow("music, percent") << u"ZidooMusicControl"_s << 50 << u"50"_s
                                        << QList<QByteArray>{"GET /ZidooMusicControl/seekTo?positon=3600 HTTP/1.1"};
        QTest::newRow("odd name, escaped")
            << u"Wiedergabe \u00E9"_s << 10 << u"10"_s
            << QList<QByteArray>{"GET /Wiedergabe%20%C3%A9/seekTo?positon=10005 HTTP/1.1"};
        // An empty s_Zidoo_Playing means nothing plays, so neither a step nor a percent seek is
        // sent.
        QTest::newRow("nothing plays, step") << QString() << 10 << u"10"_s << QList<QByteArray>();
        QTest::newRow("nothing plays, percent") << QString() << 50 << u"50"_s << QList<QByteArray>();
    }
    void zidooSeekGoesToWhatPlays() {
        QFETCH(QString, playing);
        QFETCH(int, command);
        QFETCH(QString, param);
        QFETCH(QList<QByteArray>, lines);
        Main_Settings.s_Player_State = u"navigator"_s;
        Main_Settings.s_Zidoo_Playing = playing;
        QCOMPARE(sent(1, nullptr, command, param), lines);
    }

    // The share path goes in upper case, ASCII letters only: the locale has
    // no say in a path on the wire.
    void zidooShareUpperCasesAsciiInEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("Turkish") << u"tr_TR"_s;
        QTest::newRow("German") << u"de_DE"_s;
    }
    void zidooShareUpperCasesAsciiInEveryLocale() {
        QFETCH(QString, locale);
        // The default locale is put back before comparing, so a failing comparison cannot leave
        // Turkish or German in force for later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QList<QByteArray> lines = sent(1, nullptr, 100, u"\\\\NAS\\Filme\\film stra\u00DFe.mkv"_s);
        QLocale::setDefault(before);
        QCOMPARE(lines, QList<QByteArray>({"GET /ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/"
                                           "192.168.1.5%23FILME/FILM%20STRA%C3%9FE.MKV HTTP/1.1"}));
    }

    // Rounding is half to even: 50 percent of 7201 is 3600.5, giving 3600; of 7203 it is 3601.5,
    // giving 3602; 67 percent of 101 is 67.67, giving 68.
    void seekByPercent_data() {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QByteArray>("position");
        QTest::newRow("half to even, down") << u"50"_s << 7201 << QByteArray("3600");
        QTest::newRow("half to even, up") << u"50"_s << 7203 << QByteArray("3602");
        QTest::newRow("below half") << u"33"_s << 101 << QByteArray("33");
        QTest::newRow("above half") << u"67"_s << 101 << QByteArray("68");
        QTest::newRow("negative half") << u"-50"_s << 7201 << QByteArray("-3600");
        // 100 times 2000000000 does not fit in a 32-bit int, so this row fails if the product is
        // formed in int.
        QTest::newRow("whole Zidoo film in ms") << u"100"_s << 2000000000 << QByteArray("2000000000");
        QTest::newRow("zero") << u"0"_s << 7201 << QByteArray("0");
    }
    void seekByPercent() {
        QFETCH(QString, percent);
        QFETCH(int, duration);
        QFETCH(QByteArray, position);
        Main_Settings.n_PosMaxVal = duration;
        QCOMPARE(sent(0, nullptr, 50, percent),
                 QList<QByteArray>({"GET /cgi-bin/do?cmd=set_playback_state&position=" + position + " HTTP/1.1"}));
    }

    void failureIsLoggedAndNothingSent_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("param");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<QString>("line");
        QTest::newRow("relative seek, no number")
            << 10 << u"abc"_s << true << u"Send: EConvertError\r\nMessage:'abc' is not a valid integer value"_s;
        QTest::newRow("percent seek, empty")
            << 50 << QString() << true << u"Send: EConvertError\r\nMessage:'' is not a valid integer value"_s;
        QTest::newRow("relative seek, decimal")
            << 10 << u"1.5"_s << true << u"Send: EConvertError\r\nMessage:'1.5' is not a valid integer value"_s;
        // A key or volume-step command needs an action for its keyword; without one, Send logs
        // std::invalid_argument.
        QTest::newRow("key without an action") << 0 << QString() << false << u"Send: std::invalid_argument\r\n"_s;
        QTest::newRow("volume without an action") << 35 << QString() << false << u"Send: std::invalid_argument\r\n"_s;
    }
    void failureIsLoggedAndNothingSent() {
        QFETCH(int, command);
        QFETCH(QString, param);
        QFETCH(bool, withAction);
        QFETCH(QString, line);
        const FakeAction action(u"5040"_s);
        LogCapture log;
        Send(withAction ? &action : nullptr, TSendCommand(command), param, smThreaded, entry(0));
        // A failure queues nothing and logs exactly one line.
        QCOMPARE(pendingRequestCount(), 0);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().startsWith(line), qPrintable(log.lines.first()));
    }

    void entryWithoutAddressSendsNothing() {
        VolumeHint view;
        LogCapture log;
        const FakeAction action(u"5040"_s);
        // The three entries have no bracketed address or reversed brackets, so no player can be
        // reached.
        Send(&action, cmKey, {}, smThreaded, u"Dune TestBox"_s, view.targets());
        Send(&action, cmStatus, {}, smWait, u"Zidoo ]127.0.0.1["_s, view.targets());
        Send(&action, cmVolume, u"40"_s, smThreaded, u"Zappiti"_s, view.targets());
        QCOMPARE(pendingRequestCount(), 0);
        QVERIFY(log.lines.isEmpty());
        // Even so, the volume command still writes its hint, and no log line is added.
        QCOMPARE(view.hints, QStringList({u"40%"_s}));  // the hint is written before anything else
    }

    // The sender hears once that nothing of the command is left to leave:
    // from the event loop when its request is on the wire, before Send
    // returns when it sends nothing or has waited for the answer.
    void onWireIsToldOnce_data() {
        QTest::addColumn<QString>("player");  // empty: the Dune HD emulator
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("toldOnReturn");
        QTest::addColumn<int>("sent");
        // Per row: how many calls have come by the time Send returns, and how many requests the
        // Dune emulator receives.
        QTest::newRow("sent") << QString() << int(cmKey) << int(smThreaded) << 0 << 1;
        QTest::newRow("waited for") << QString() << int(cmKey) << int(smWait) << 1 << 1;
        QTest::newRow("nothing for the family") << QString() << int(cmVideoStatus) << int(smThreaded) << 1 << 0;
        // Here the call comes from the event loop after Send returns, although nothing is sent.
        QTest::newRow("entry without an address") << u"Dune TestBox"_s << int(cmKey) << int(smThreaded) << 0 << 0;
    }
    void onWireIsToldOnce() {
        QFETCH(QString, player);
        QFETCH(int, command);
        QFETCH(int, mode);
        QFETCH(int, toldOnReturn);
        QFETCH(int, sent);
        const FakeAction action(u"5040"_s);
        int told = 0;
        TSendTargets targets;
        // Captures the counter by reference; it stays valid because told outlives every wait
        // below.
        targets.onWire = [&told]() { ++told; };
        Send(&action, TSendCommand(command), {}, TSendMode(mode), player.isEmpty() ? entry(0) : player, targets);
        QCOMPARE(told, toldOnReturn);
        // First wait for the single call, then, once the queue is empty, check no second call
        // came.
        QTRY_COMPARE_WITH_TIMEOUT(told, 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait);
        QCOMPARE(told, 1);
        // Only the Dune emulator is counted; the address-less entry must reach it zero times.
        QCOMPARE(m_players[0]->requestCount(), sent);
    }

    void volumeHintForEveryFamily() {
        VolumeHint view;
        Main_Settings.s_Player_State = u"ZidooVideoPlay"_s;
        Main_Settings.s_Zidoo_Playing = u"ZidooVideoPlay"_s;
        // The Zidoo family sends no volume request, yet the hint "35%" is still written.
        QCOMPARE(sent(1, nullptr, 30, u"35"_s, 1, view.targets()),
                 QList<QByteArray>());  // no volume over a Zidoo's network
        // 0 and 100 are the ends of the range, and each gives its own hint in call order.
        sent(0, nullptr, 30, u"0"_s, 1, view.targets());
        sent(2, nullptr, 30, u"100"_s, 1, view.targets());
        QCOMPARE(view.hints, QStringList({u"35%"_s, u"0%"_s, u"100%"_s}));
    }
};

// Runs with a QCoreApplication event loop, which the threaded sends and the QTRY waits need.
QTEST_GUILESS_MAIN(TestCommandDispatch)
#include "tst_command_dispatch.moc"
