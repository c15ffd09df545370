/*
 * Exercises the player emulator at two levels: PlayerEmulator as a loopback HTTP server that
 * records raw requests, rejects malformed ones and injects configurable faults, and the
 * DuneDevice, ZidooDevice and ZappitiDevice models, which are queried directly through
 * Device::answer with no socket. The emulator runs on the test's own thread. Tests that talk over
 * a socket therefore wait with qWaitFor, qWait or the QTRY macros, which spin the event loop so
 * the emulator can accept and answer. Device tests move playback time with a ManualClock handed to
 * setClock. They then read status back in the text forms the program parses, using Get_Param and
 * Amp_Decode.
 */
#include "dune_device.h"
#include "key_value.h"
#include "player_emulator.h"
#include "url_codec.h"
#include "zappiti_device.h"
#include "zidoo_device.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace emulator;

namespace {

// Upper bound in milliseconds for every wait on the emulator; a wait that runs out fails the test
// rather than hanging it.
constexpr int kWait = 15000;

// A clock the test moves by hand.
struct ManualClock {
    // Starting time in milliseconds; the tests only ever add to it, so they check differences, not
    // this absolute value.
    qint64 ms = 1000000;
    // The returned function captures this, so the clock must outlive the device that calls it;
    // each test declares the clock before the device, so the device is destroyed first.
    std::function<qint64()> function() {
        return [this]() { return ms; };
    }
};

// Skips the network and asks the device model directly; any status other than 200 comes back as
// text such as "HTTP 404", so callers can compare it like a body.
QString get(Device& device, const char* target) {
    const DeviceAnswer answer = device.answer("GET", target, {});
    return answer.status == 200 ? QString::fromUtf8(answer.body) : u"HTTP "_s + QString::number(answer.status);
}

// Writes raw bytes to the emulator, which runs on this thread, and reads
// until it closes the connection.
QByteArray exchange(const PlayerEmulator& player, const QByteArray& request) {
    // The socket reads only while the event loop spins inside qWaitFor, which is also when the
    // emulator accepts and writes.
    QTcpSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&]() { answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, player.port());
    socket.write(request);
    // The answer is complete only once the emulator closes the connection; after kWait the marker
    // "no end" is returned, and it matches no expected prefix.
    if (!QTest::qWaitFor([&socket]() { return socket.state() == QAbstractSocket::UnconnectedState; }, kWait)) {
        return "no end";
    }
    // Picks up bytes that arrived with the close but were not yet handed to the readyRead handler.
    return answer + socket.readAll();
}

}  // namespace

class TestPlayerEmulator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every 127.x address is accepted; the wildcard, private and public addresses must all be
    // refused.
    void listensOnLoopbackOnly_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("127.0.0.1") << u"127.0.0.1"_s << true;
        QTest::newRow("127.0.0.2") << u"127.0.0.2"_s << true;
        QTest::newRow("any") << u"0.0.0.0"_s << false;
        QTest::newRow("private") << u"192.168.1.5"_s << false;
        QTest::newRow("public") << u"8.8.8.8"_s << false;
    }
    void listensOnLoopbackOnly() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        PlayerEmulator player(Family::Dune);
        QCOMPARE(player.listen(QHostAddress(address)), allowed);
        if (!allowed) {
            // A refusal must also leave an error text that mentions loopback.
            QVERIFY(player.errorString().contains(u"loopback"_s));
        }
    }

    // Records the request line and body exactly and answers once per connection.
    void recordsRawRequests() {
        PlayerEmulator player(Family::Dune);
        QVERIFY(player.listen());
        QByteArray lines;
        // requestReceived carries each request line; the lines joined here must equal the recorded
        // lines joined in the same order.
        connect(&player, &PlayerEmulator::requestReceived, this, [&lines](const QByteArray& line) { lines += line; });
        const QByteArray answer =
            exchange(player, "GET /cgi-bin/do?cmd=status&x=%C3%A9%20 HTTP/1.1\r\nHost: h\r\n\r\n");
        QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(answer.contains("Connection: close\r\n"));
        QVERIFY(answer.contains("<param name=\"protocol_version\" value=\"6\"/>"));
        // Content-Length 5 makes the emulator read exactly the five body bytes "a%20b" and keep
        // them still encoded.
        exchange(player, "POST /?TEXT HTTP/1.1\r\nContent-Length: 5\r\n\r\na%20b");
        const QList<RecordedRequest> requests = player.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].requestLine, QByteArray("GET /cgi-bin/do?cmd=status&x=%C3%A9%20 HTTP/1.1"));
        QCOMPARE(requests[1].requestLine, QByteArray("POST /?TEXT HTTP/1.1"));
        QCOMPARE(requests[1].body, QByteArray("a%20b"));
        QCOMPARE(lines, requests[0].requestLine + requests[1].requestLine);
        // Receive times are stamped in nanoseconds and never go backwards between two requests.
        QVERIFY(requests[0].receivedNs <= requests[1].receivedNs);
    }

    void badRequests_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        // A request line with no HTTP version is rejected with 400.
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("unknown path") << QByteArray("GET /nothing HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 404 ");
        // A chunked request body is refused with 501 instead of being read.
        QTest::newRow("chunked body") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                      << QByteArray("HTTP/1.1 501 ");
        // The announced length is refused with 413 before any body bytes are waited for.
        QTest::newRow("huge body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n")
                                   << QByteArray("HTTP/1.1 413 ");
        // A head of over 70000 bytes with no blank line is cut off with 431 instead of being
        // buffered without end.
        QTest::newRow("endless head") << "GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'x')
                                      << QByteArray("HTTP/1.1 431 ");
    }
    void badRequests() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        PlayerEmulator player(Family::Zidoo);
        QVERIFY(player.listen());
        const QByteArray answer = exchange(player, request);
        QVERIFY2(answer.startsWith(statusLine), answer.left(40).constData());
        // Rejected requests still count as received.
        QCOMPARE(player.requestCount(), 1);
    }

    // start is the expected prefix of the answer; a size of -1 means the length is not checked.
    void faults_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("size");
        QTest::newRow("error") << int(Fault::HttpError) << QByteArray("HTTP/1.1 503 Service Unavailable\r\n") << -1;
        // The connection is closed without a single byte, so the answer is empty.
        QTest::newRow("close at once") << int(Fault::CloseWithoutAnswer) << QByteArray() << 0;
        // The Garbage fault sends exactly garbageBytes bytes, with no status line at all.
        QTest::newRow("garbage") << int(Fault::Garbage) << QByteArray("\x7F") << 100000;
        // The status line is valid, and only what follows it is garbage.
        QTest::newRow("garbage body") << int(Fault::GarbageBody) << QByteArray("HTTP/1.1 200 OK\r\n") << -1;
    }
    void faults() {
        QFETCH(int, kind);
        QFETCH(QByteArray, start);
        QFETCH(int, size);
        PlayerEmulator player(Family::Zappiti);
        QVERIFY(player.listen());
        Fault fault;
        fault.kind = Fault::Kind(kind);
        // status gives the HttpError row its 503, and garbageBytes gives the Garbage row its
        // length of 100000.
        fault.status = 503;
        fault.garbageBytes = 100000;
        player.setFault(fault);
        const QByteArray answer = exchange(player, "GET /zpt?q=status HTTP/1.1\r\n\r\n");
        QVERIFY(answer.startsWith(start));
        if (size >= 0) {
            QCOMPARE(answer.size(), size);
        }
        // Once the fault is cleared, the same request must get the ordinary Zappiti navigator
        // answer again.
        player.clearFault();
        QVERIFY(exchange(player, "GET /zpt?q=status HTTP/1.1\r\n\r\n").contains("response_type:navigator,"));
    }

    // Answers that never end: they keep coming, past any sensible size, until
    // the client gives up; paced, one piece at a time.
    void endlessAnswers_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<qint64>("enough");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray line = "X-Padding: 0123456789abcdef0123456789abcdef\r\n";
        const QByteArray chunksHead =
            ok + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
        // 8 MiB is far beyond any real answer head, so reaching it shows the stream has no end.
        const qint64 big = 8 * 1024 * 1024;
        QTest::newRow("header lines") << int(Fault::EndlessHeaderLines) << 0 << ok << line << big;
        QTest::newRow("one header") << int(Fault::EndlessHeader) << 0 << ok + "X-Padding: " << QByteArray(64, 'a')
                                    << big;
        QTest::newRow("1-byte chunks") << int(Fault::EndlessChunks) << 0 << chunksHead << QByteArray("1\r\nx\r\n")
                                       << big;
        // This stream has no final status line, only "100 Continue" heads one after another.
        QTest::newRow("100 Continue") << int(Fault::EndlessContinue) << 0 << QByteArray() << interim << big;
        // With 5 ms between pieces, 8 MiB of 6-byte chunks would take hours, so this row waits
        // only for the head plus three chunks: chunksHead.size() + 18 bytes.
        QTest::newRow("chunks, paced") << int(Fault::EndlessChunks) << 5 << chunksHead << QByteArray("1\r\nx\r\n")
                                       << qint64(chunksHead.size() + 3 * 6);
    }
    void endlessAnswers() {
        QFETCH(int, kind);
        QFETCH(int, pauseMs);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, piece);
        QFETCH(qint64, enough);
        PlayerEmulator player(Family::Dune);
        QVERIFY(player.listen());
        Fault fault;
        fault.kind = Fault::Kind(kind);
        fault.streamPauseMs = pauseMs;
        player.setFault(fault);
        QTcpSocket socket;
        QByteArray head;
        qint64 received = 0;
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&]() {
            const QByteArray bytes = socket.readAll();
            received += bytes.size();
            // Only the first start plus three pieces are kept for comparison; later bytes are just
            // counted, so memory stays small while megabytes flow.
            if (head.size() < start.size() + 3 * piece.size()) {
                head += bytes.left(start.size() + 3 * piece.size() - head.size());
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, player.port());
        socket.write("GET /cgi-bin/do?cmd=status HTTP/1.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(received >= enough, kWait);
        // Having received enough while still connected shows the emulator never ended the answer.
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(head, start + piece.repeated(3));
        // The client gives up here; the next request checks that the emulator recovers once the
        // fault is cleared.
        socket.abort();
        player.clearFault();
        QVERIFY(exchange(player, "GET /cgi-bin/do?cmd=status HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200"));
    }

    void closeMidAnswerSendsLessThanAnnounced() {
        PlayerEmulator player(Family::Dune);
        QVERIFY(player.listen());
        Fault fault;
        fault.kind = Fault::CloseMidAnswer;
        player.setFault(fault);
        const QByteArray answer = exchange(player, "GET /cgi-bin/do?cmd=status HTTP/1.1\r\n\r\n");
        // The body starts after the first blank line; 16 is the length of "Content-Length: ".
        const qsizetype headEnd = answer.indexOf("\r\n\r\n") + 4;
        const qsizetype lengthAt = answer.indexOf("Content-Length: ") + 16;
        const qint64 announced = answer.mid(lengthAt, answer.indexOf('\r', lengthAt) - lengthAt).toLongLong();
        // A positive announced length shows the header was found and parsed.
        QVERIFY(announced > 0);
        // Fewer body bytes arrive than the header announced before the emulator closes.
        QVERIFY(answer.size() - headEnd < announced);
    }

    void delayAndNoAnswer() {
        PlayerEmulator player(Family::Dune);
        QVERIFY(player.listen());
        Fault fault;
        fault.kind = Fault::NoAnswer;
        player.setFault(fault);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, player.port());
        socket.write("GET /cgi-bin/do?cmd=status HTTP/1.1\r\n\r\n");
        // The request must be counted first, so that the silence that follows is the fault and not
        // a slow start.
        QTRY_COMPARE_WITH_TIMEOUT(player.requestCount(), 1, kWait);
        QTest::qWait(300);
        // After 300 ms there is still no byte and the connection is still open: NoAnswer holds the
        // client indefinitely.
        QCOMPARE(socket.bytesAvailable(), 0);
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);

        // Kind None with delayMs gives a normal answer that is only held back.
        fault.kind = Fault::None;
        fault.delayMs = 300;
        player.setFault(fault);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(exchange(player, "GET /cgi-bin/do?cmd=status HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200"));
        // The check uses 250 rather than 300 to leave margin for timer precision.
        QVERIFY(clock.elapsed() >= 250);
    }

    // The forms the program reads: XML parameter elements, "&amp;" for "&".
    void duneStatusAndPlayback() {
        ManualClock clock;
        DuneDevice dune;
        dune.setClock(clock.function());
        // After a start, playback stays "buffering" for 500 ms of clock time before positions
        // begin to count.
        dune.setBufferingMs(500);
        QString status = get(dune, "/cgi-bin/do?cmd=status");
        QCOMPARE(Get_Param(status, u"protocol_version"_s, 0), u"6"_s);
        QCOMPARE(Get_Param(status, u"player_state"_s, 0), u"navigator"_s);
        QCOMPARE(Get_Param(status, u"product_name"_s, 0), u"Dune HD Pro 4K II"_s);
        // An idle status has no playback_state element, so Get_Param finds nothing.
        QCOMPARE(Get_Param(status, u"playback_state"_s, 0), QString());

        get(dune, "/cgi-bin/do?cmd=start_file_playback&media_url=smb://NAS/Films/Tom%20%26%20Jerry.mkv");
        status = get(dune, "/cgi-bin/do?cmd=status");
        QCOMPARE(Get_Param(status, u"player_state"_s, 0), u"file_playback"_s);
        QCOMPARE(Get_Param(status, u"playback_state"_s, 0), u"buffering"_s);
        // The raw XML escapes "&" as "&amp;", so values must pass through Amp_Decode before they
        // are compared.
        QVERIFY(status.contains(u"value=\"Tom &amp; Jerry\""_s));
        QCOMPARE(Get_Param(Amp_Decode(status), u"playback_caption"_s, 0), u"Tom & Jerry"_s);
        QCOMPARE(Get_Param(Amp_Decode(status), u"playback_url"_s, 0), u"smb://NAS/Films/Tom & Jerry.mkv"_s);

        // 500 ms of buffering plus 12000 ms of playing gives a position of 12 s, against a
        // duration of 5400 s.
        clock.ms += 500 + 12000;  // buffered, then 12 s of playing
        status = get(dune, "/cgi-bin/do?cmd=status");
        QCOMPARE(Get_Param(status, u"playback_state"_s, 0), u"playing"_s);
        QCOMPARE(Get_Param(status, u"playback_position"_s, 0), u"12"_s);
        QCOMPARE(Get_Param(status, u"playback_duration"_s, 0), u"5400"_s);

        get(dune, "/cgi-bin/do?cmd=ir_code&ir_code=B748BF00");  // pause
        // A minute spent paused must not move the position off 12.
        clock.ms += 60000;
        status = get(dune, "/cgi-bin/do?cmd=status");
        QCOMPARE(Get_Param(status, u"playback_state"_s, 0), u"paused"_s);
        QCOMPARE(Get_Param(status, u"playback_position"_s, 0), u"12"_s);

        get(dune, "/cgi-bin/do?cmd=set_playback_state&position=3600&volume=35");
        get(dune, "/cgi-bin/do?cmd=ir_code&ir_code=B748BF00");  // play on
        get(dune, "/cgi-bin/do?cmd=ir_code&ir_code=B946BF00");  // mute
        clock.ms += 2000;
        status = get(dune, "/cgi-bin/do?cmd=status");
        QCOMPARE(Get_Param(status, u"playback_position"_s, 0), u"3602"_s);
        QCOMPARE(Get_Param(status, u"playback_volume"_s, 0), u"35"_s);
        QCOMPARE(Get_Param(status, u"playback_mute"_s, 0), u"1"_s);

        // Adding 3600 s takes the position to 7202 s, past the 5400 s duration, so playback ends
        // and the player returns to the navigator.
        clock.ms += 3600000;  // past the end
        // playerState reads the clock directly, so no status request is needed to see the end.
        QCOMPARE(dune.playerState(), u"navigator"_s);
    }

    void duneScreensAndStandby() {
        DuneDevice dune;
        get(dune, "/cgi-bin/do?cmd=black_screen");
        QCOMPARE(dune.playerState(), u"black_screen"_s);
        get(dune, "/cgi-bin/do?cmd=start_file_playback&black_screen=1&media_url=smb://a/b.mkv");
        QCOMPARE(dune.playerState(), u"file_playback"_s);
        get(dune, "/cgi-bin/do?cmd=ir_code&ir_code=E619BF00");  // stop returns to the black screen
        QCOMPARE(dune.playerState(), u"black_screen"_s);
        get(dune, "/cgi-bin/do?cmd=main_screen");
        QCOMPARE(dune.playerState(), u"navigator"_s);
        get(dune, "/cgi-bin/do?cmd=ir_code&ir_code=BC43BF00");
        QCOMPARE(Get_Param(get(dune, "/cgi-bin/do?cmd=status"), u"player_state"_s, 0), u"standby"_s);
        get(dune, "/cgi-bin/do?cmd=ir_code&ir_code=AD52BF00");  // ignored in standby
        // Volume stays at its starting value of 50 because IR codes other than the standby one are
        // ignored in standby.
        QCOMPARE(dune.volume, 50);
        get(dune, "/cgi-bin/do?cmd=ir_code&ir_code=BC43BF00");
        QCOMPARE(dune.playerState(), u"navigator"_s);
    }

    void duneTextField() {
        DuneDevice dune;
        get(dune, "/cgi-bin/do?cmd=set_text&text=Caf%C3%A9%20%26%20co");
        const QString text = get(dune, "/cgi-bin/do?cmd=get_text");
        QCOMPARE(Get_Param(Amp_Decode(text), u"text"_s, 0), u"Caf\u00E9 & co"_s);
        QVERIFY(text.contains(u"\"text\""_s));
        // With no text field available, get_text answers with an error description instead of a
        // text.
        dune.textAvailable = false;
        QCOMPARE(Get_Param(get(dune, "/cgi-bin/do?cmd=get_text"), u"error_description"_s, 0), u"text not available"_s);
    }

    void duneProtocolVersions() {
        DuneDevice dune;
        // Protocol version 4 does not support ui_state, so the command reports failure; version 7
        // answers it.
        dune.protocolVersion = 4;
        QCOMPARE(Get_Param(get(dune, "/cgi-bin/do?cmd=ui_state"), u"command_status"_s, 0), u"failed"_s);
        dune.protocolVersion = 7;
        const QString state = get(dune, "/cgi-bin/do?cmd=ui_state");
        QCOMPARE(Get_Param(state, u"protocol_version"_s, 0), u"7"_s);
        QCOMPARE(Get_Param(state, u"player_state"_s, 0), u"navigator"_s);

        // The JSON form: string values, each pair followed by a comma.
        const QString json = get(dune, "/cgi-bin/do?cmd=ui_state&result_syntax=json%26result_syntax=json");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.object().value(u"ui_state"_s).isObject());
        QCOMPARE(Get_Param(json, u"protocol_version"_s, 41), u"7"_s);
        QCOMPARE(Get_Param(json, u"firmware_version"_s, 41), dune.firmwareVersion);
        QCOMPARE(Get_Param(json, u"playback_mute"_s, 41), u"0"_s);
    }

    // The forms the program reads: compact JSON, "status" 200, milliseconds.
    void zidooStatus() {
        ManualClock clock;
        ZidooDevice zidoo;
        zidoo.setClock(clock.function());
        const QString model = get(zidoo, "/ZidooControlCenter/getModel");
        // The firmware value comes back still wrapped in its JSON quotes.
        QCOMPARE(Get_Param(model, u"firmware"_s, 1), u"\"6.4.42\""_s);
        QCOMPARE(Get_Param(model, u"model"_s, 11), u"Z9X"_s);
        QCOMPARE(Get_Param(get(zidoo, "/ZidooMusicControl/getPlayStatus"), u"isPlay"_s, 1), u"false"_s);
        const QString idle = get(zidoo, "/ZidooVideoPlay/getPlayStatus");
        // With nothing playing, the video status must not claim "status":200.
        QVERIFY(!idle.contains(u"\"status\":200"_s));

        get(zidoo, "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/192.168.1.5%23MOVIES/FILM.MKV");
        QCOMPARE(zidoo.mode(), ZidooDevice::Mode::Video);
        QCOMPARE(zidoo.path, u"/data/system/smb/192.168.1.5#MOVIES/FILM.MKV"_s);
        // There is no buffering delay here, so after 7000 ms the position is exactly 7000 ms.
        clock.ms += 7000;
        QJsonObject video = QJsonDocument::fromJson(get(zidoo, "/ZidooVideoPlay/getPlayStatus").toUtf8()).object();
        QCOMPARE(video.value(u"status"_s).toInt(), 200);
        QCOMPARE(video.value(u"video"_s)[u"status"_s].toInt(), 1);
        QCOMPARE(video.value(u"video"_s)[u"currentPosition"_s].toInteger(), 7000);
        QCOMPARE(video.value(u"video"_s)[u"title"_s].toString(), u"FILM.MKV"_s);

        get(zidoo, "/ZidooVideoPlay/seekTo?positon=60000");
        get(zidoo, "/ZidooControlCenter/RemoteControl/sendkey?key=Key.MediaPause");
        clock.ms += 5000;
        video = QJsonDocument::fromJson(get(zidoo, "/ZidooVideoPlay/getPlayStatus").toUtf8()).object();
        QCOMPARE(video.value(u"video"_s)[u"status"_s].toInt(), 0);
        QCOMPARE(video.value(u"video"_s)[u"currentPosition"_s].toInteger(), 60000);

        get(zidoo, "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/1.2.3.4%23MUSIC/SONG.FLAC");
        clock.ms += 1000;
        const QJsonObject music =
            QJsonDocument::fromJson(get(zidoo, "/ZidooMusicControl/getPlayStatus").toUtf8()).object();
        QCOMPARE(music.value(u"isPlay"_s).toBool(), true);
        QCOMPARE(music.value(u"state"_s)[u"playing"_s].toBool(), true);
        QCOMPARE(music.value(u"state"_s)[u"position"_s].toInteger(), 1000);
        QCOMPARE(music.value(u"music"_s)[u"title"_s].toString(), u"SONG.FLAC"_s);
        // A seek whose position is not a number must not be answered with status 200.
        QCOMPARE(get(zidoo, "/ZidooMusicControl/seekTo?positon=abc").contains(u"\"status\":200"_s), false);
    }

    // A looping device plays on from the start when the media ends; one that
    // does not loop goes idle.
    void looping_data() {
        QTest::addColumn<bool>("looping");
        QTest::newRow("plays once") << false;
        QTest::newRow("loops") << true;
    }
    void looping() {
        QFETCH(bool, looping);
        ManualClock clock;
        ZidooDevice zidoo;
        zidoo.setClock(clock.function());
        zidoo.playback().setLooping(looping);
        get(zidoo, "/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/1.2.3.4%23MUSIC/SONG.FLAC");
        // Running 2500 ms past the end leaves a looping device 2500 ms into its second pass, while
        // a device that does not loop leaves music mode.
        clock.ms += zidoo.musicDurationMs + 2500;
        const QJsonObject music =
            QJsonDocument::fromJson(get(zidoo, "/ZidooMusicControl/getPlayStatus").toUtf8()).object();
        QCOMPARE(music.value(u"isPlay"_s).toBool(), looping);
        QCOMPARE(zidoo.mode() == ZidooDevice::Mode::Music, looping);
        if (looping) {
            QCOMPARE(music.value(u"state"_s)[u"position"_s].toInteger(), 2500);
        }
    }

    void zappitiLists() {
        ZappitiDevice zappiti;
        // Even an empty command is answered, with response_type "remote".
        const QString remote = get(zappiti, "/remoteCmd?command=");
        QCOMPARE(Get_Param(remote, u"response_type"_s, 51), u"remote"_s);
        QCOMPARE(Get_Param(get(zappiti, "/zpt?q=status"), u"response_type"_s, 51), u"navigator"_s);
        get(zappiti, "/cgi-bin/do?cmd=start_file_playback&media_url=smb://NAS/a,b%20%26%20c.mkv");
        const QString status = get(zappiti, "/zpt?q=status");
        QCOMPARE(Get_Param(status, u"response_type"_s, 51), u"file_playback"_s);
        QCOMPARE(Get_Param(Amp_Decode(status), u"title"_s, 51), u"a b & c.mkv"_s);
        get(zappiti, "/remoteCmd?command=KEYCODE_MEDIA_PLAY_PAUSE");
        QCOMPARE(Get_Param(get(zappiti, "/zpt?q=status"), u"playback_state"_s, 51), u"paused"_s);
        get(zappiti, "/remoteCmd?command=KEYCODE_POWER");
        QCOMPARE(Get_Param(get(zappiti, "/zpt?q=status"), u"response_type"_s, 51), u"standby"_s);
        // Unknown paths come back as "HTTP 404" through get.
        QCOMPARE(get(zappiti, "/cgi-bin/nothing"), u"HTTP 404"_s);
    }
};

// Sockets need an application event loop, but nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestPlayerEmulator)
#include "tst_player_emulator.moc"
