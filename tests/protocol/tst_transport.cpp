#include "main_settings.h"
#include "player_emulator.h"
#include "protocol_fixtures.h"
#include "transport.h"
#include "url_codec.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using emulator::CannedAnswer;
using emulator::Fault;
using emulator::PlayerEmulator;

namespace {

constexpr int kWait = 15000;  // generous: the tests also run under sanitizers, in parallel
// A smaller answer bound than the program's, reached sooner by the players
// that never end their answers.
constexpr qint64 kAnswerBound = 256 * 1024;

QByteArray getLine(const QByteArray& target) { return "GET " + target + " HTTP/1.1"; }

// A loopback port on which nothing listens.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The general answers and the requests that got none, by path, in order.
class AnswerLog final : public IAnswerHandler {
public:
    AnswerLog() : m_self(this, [](IAnswerHandler*) {}) {}
    AnswerHandlerRef ref() const { return m_self; }

    void LoadMemo(const QString&, const QString& sUrl, const QString&) override { answered << sUrl; }
    void noAnswer(const QString& sHost, const QString& sUrl) override { unanswered << sHost + sUrl; }
    void DuneStatus(const QString&, const QString&) override {}
    void ZidooStatus(const QString&, const QString&) override {}
    void ZippitiStatus(const QString&, const QString&) override {}

    QStringList answered;
    QStringList unanswered;

private:
    std::shared_ptr<IAnswerHandler> m_self;
};

const QString kOpen = u"/cgi-bin/do?cmd=start_file_playback&media_url="_s;

// How a request told to its caller comes to be on the wire, or not.
enum TWireCase { Written, Refused, WaitedTooLong, TooManyWaiting, Replaced, OtherPlayerChosen, Unsendable, NoAddress };

}  // namespace

class TestTransport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PlayerEmulator> m_player;
    QString m_address;

    void waitIdle() { QTRY_COMPARE_WITH_TIMEOUT(pendingRequestCount(), 0, kWait); }

private Q_SLOTS:
    void init() {
        Main_Settings = T_Main_Settings();
        m_player = std::make_unique<PlayerEmulator>(emulator::Family::Dune);
        QVERIFY(m_player->listen());
        m_address = m_player->hostAndPort();
    }
    void cleanup() {
        waitIdle();
        m_player.reset();
    }

    // What goes on the wire is the path plus the encoded payload, byte for byte.
    void requestLineIsPathPlusEncodedPayload_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("key") << u"/cgi-bin/do?cmd=ir_code&ir_code="_s << u"B748BF00"_s
                             << QByteArray("/cgi-bin/do?cmd=ir_code&ir_code=B748BF00");
        QTest::newRow("backslash and ampersand") << u"/x?t="_s << uR"(a\b&c)"_s << QByteArray("/x?t=a/b%26c");
        QTest::newRow("per cent") << u"/x?t="_s << u"100%"_s << QByteArray("/x?t=100%25");
        QTest::newRow("plus") << u"/x?t="_s << u"x+y=z"_s << QByteArray("/x?t=x%2By=z");
        QTest::newRow("apostrophe and dollar") << u"/x?t="_s << u"it's $5"_s << QByteArray("/x?t=it%27s%20%245");
        QTest::newRow("tags") << u"/x?t="_s << u"<a>b c</a>"_s << QByteArray("/x?t=%3Ca%3Eb%20c%3C/a%3E");
        QTest::newRow("e acute") << u"/x?t="_s << u"\u00E9"_s << QByteArray("/x?t=%C3%A9");
        QTest::newRow("every escaped ascii")
            << u"/x?t="_s << u"*<>#%\"{}|^[]` \t"_s << QByteArray("/x?t=%2A%3C%3E%23%25%22%7B%7D%7C%5E%5B%5D%60%20%09");
        QTest::newRow("unreserved stay") << u"/x?t="_s << u"~-._!(),:;=?@/"_s << QByteArray("/x?t=~-._!(),:;=?@/");
        QTest::newRow("non-ascii path") << u"/Wiedergabe \u00E9/seekTo?positon="_s << u"15"_s
                                        << QByteArray("/Wiedergabe%20%C3%A9/seekTo?positon=15");
        QTest::newRow("cyrillic payload")
            << u"/x?t="_s << u"\u0424\u0438\u043B\u044C\u043C"_s << QByteArray("/x?t=%D0%A4%D0%B8%D0%BB%D1%8C%D0%BC");
        QTest::newRow("emoji") << u"/x?t="_s << u"\U0001F3AC"_s << QByteArray("/x?t=%F0%9F%8E%AC");
        QTest::newRow("encoded json parameter")
            << u"/cgi-bin/do?cmd=ui_state&result_syntax=json"_s << u"&result_syntax=json"_s
            << QByteArray("/cgi-bin/do?cmd=ui_state&result_syntax=json%26result_syntax=json");
    }
    void requestLineIsPathPlusEncodedPayload() {
        QFETCH(QString, path);
        QFETCH(QString, payload);
        QFETCH(QByteArray, target);
        if (!path.contains(u'\u00E9')) {
            QCOMPARE(path.toLatin1() + Url_Encode(payload).toLatin1(), target);
        }
        ThSend(m_address, path, payload, rrLoadMemo, rmGet, 1);
        Send_Get(m_address, path, payload);
        waitIdle();
        QCOMPARE(m_player->requestLines(), QList<QByteArray>({getLine(target), getLine(target)}));
    }

    void clientHeaders() {
        CannedAnswer answer;
        answer.body = "ok";
        m_player->setCannedAnswer(answer);
        ThSend(m_address, u"/a"_s, {}, rrLoadMemo, rmGet, 0);
        waitIdle();
        const emulator::RecordedRequest request = m_player->requests().value(0);
        QCOMPARE(request.header("Accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(request.header("Connection").toLower(), QByteArray("close"));
        QCOMPARE(request.header("Host"), m_address.toLatin1());
        QVERIFY(request.header("Cookie").isEmpty());
        QVERIFY(request.header("Authorization").isEmpty());
        QVERIFY(request.header("Range").isEmpty());
    }

    void cookiesAreNotCarried() {
        CannedAnswer answer;
        answer.extraHeaders = "Set-Cookie: session=42; Path=/\r\n";
        m_player->setCannedAnswer(answer);
        ThSend(m_address, u"/first"_s, {}, rrLoadMemo, rmGet, 0);
        waitIdle();
        ThSend(m_address, u"/second"_s, {}, rrLoadMemo, rmGet, 0);
        waitIdle();
        QCOMPARE(m_player->requestCount(), 2);
        for (const emulator::RecordedRequest& request : m_player->requests()) {
            QVERIFY(request.header("Cookie").isEmpty());
        }
    }

    void redirectIsNotFollowed() {
        RecordingHandler handler;
        LogCapture log;
        CannedAnswer answer;
        answer.status = 302;
        answer.extraHeaders = "Location: /elsewhere\r\n";
        m_player->setCannedAnswer(answer);
        ThSend(m_address, u"/moved"_s, {}, rrLoadMemo, rmGet, 0, handler.ref());
        waitIdle();
        QCOMPARE(m_player->requestLines(), QList<QByteArray>({getLine("/moved")}));
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5010"_s);
        QVERIFY(handler.calls.isEmpty());
        QCOMPARE(log.startingWith(u"Error: [5010]"_s).size(), 1);
    }

    // Each route's answer reaches its handler with "http://" + address and the
    // path without the encoded payload; the body's lines end in CR LF.
    void routesDeliverToTheirHandlers_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("handlerName");
        QTest::newRow("general answer") << int(rrLoadMemo) << u"LoadMemo"_s;
        QTest::newRow("Dune HD probe") << int(rrDuneStatus) << u"DuneStatus"_s;
        QTest::newRow("Zidoo probe") << int(rrZidooStatus) << u"ZidooStatus"_s;
        QTest::newRow("Zappiti probe") << int(rrZappitiStatus) << u"ZippitiStatus"_s;
        QTest::newRow("no handler") << int(rrNone) << QString();
    }
    void routesDeliverToTheirHandlers() {
        QFETCH(int, route);
        QFETCH(QString, handlerName);
        RecordingHandler handler;
        CannedAnswer answer;
        answer.body = "\xEF\xBB\xBF<r>\na\xC3\xA9\rb";
        m_player->setCannedAnswer(answer);
        Main_Settings.s_Error_HTTP = u"5010"_s;
        ThSend(m_address, u"/p?q="_s, u"x y"_s, TReplyRoute(route), rmGet, 0, handler.ref());
        waitIdle();
        // Route 10 belongs to the status push, which leaves the player's
        // error code alone.
        QCOMPARE(Main_Settings.s_Error_HTTP, route == rrNone ? u"5010"_s : QString());
        if (handlerName.isEmpty()) {
            QVERIFY(handler.calls.isEmpty());
            return;
        }
        QCOMPARE(handler.calls.size(), 1);
        const HandlerCall call = handler.calls.first();
        QCOMPARE(call.handler, handlerName);
        QCOMPARE(call.host, u"http://"_s + m_address);
        QCOMPARE(call.url, route == rrLoadMemo ? u"/p?q="_s : QString());
        QCOMPARE(call.text, u"<r>\r\na\u00E9\r\nb\r\n"_s);
    }

    void withoutWindowAnswersAreDropped() {
        LogCapture log;
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, rrLoadMemo, rmGet, 1);
        Send_Get(m_address, u"/cgi-bin/do?cmd=status"_s, {});
        waitIdle();
        QCOMPARE(m_player->requestCount(), 2);
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
        QVERIFY(log.startingWith(u"Error:"_s).isEmpty());
    }

    void emptyAddressSendsNothing() {
        RecordingHandler handler;
        LogCapture log;
        Main_Settings.s_Error_HTTP = u"5008"_s;
        ThSend(QString(), u"/a"_s, u"b"_s, rrLoadMemo, rmGet, 1, handler.ref());
        Send_Get(QString(), u"/a"_s, u"b"_s, handler.ref());
        QCOMPARE(pendingRequestCount(), 0);
        QTest::qWait(50);
        QCOMPARE(m_player->requestCount(), 0);
        QVERIFY(log.lines.isEmpty());
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5008"_s);
    }

    void urlLineOnlyWithTheLogFlag() {
        LogCapture log;
        ThSend(m_address, u"/a?b="_s, u"c d"_s, rrLoadMemo, rmGet, 1);
        ThSend(m_address, u"/e"_s, {}, rrDuneStatus, rmGet, 0);
        waitIdle();
        QCOMPARE(log.startingWith(u"Url: "_s), QStringList({u"Url: [http://"_s + m_address + u"/a?b=c%20d]"_s}));
    }

    // A player that fails in any way: no crash, the error code, the log line
    // for a general request only, nothing delivered, and the next request works.
    void failedRequests_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("message");
        const QList<QPair<int, const char*>> routes = {{rrLoadMemo, "general"}, {rrDuneStatus, "probe"}};
        const QString headTooLarge = u"Answer head larger than"_s;
        const QString late = u"No complete answer within"_s;
        for (const auto& [route, name] : routes) {
            QTest::addRow("%s, 404", name) << int(Fault::HttpError) << 0 << route << u"HTTP/1.1 404 Not Found"_s;
            QTest::addRow("%s, closed at once", name) << int(Fault::CloseWithoutAnswer) << 0 << route << QString();
            QTest::addRow("%s, closed mid-answer", name) << int(Fault::CloseMidAnswer) << 0 << route << QString();
            QTest::addRow("%s, 10 MB garbage", name) << int(Fault::Garbage) << 0 << route << QString();
            QTest::addRow("%s, 10 MB garbage body", name)
                << int(Fault::GarbageBody) << 0 << route << u"Answer larger than"_s;
            QTest::addRow("%s, never answers", name) << int(Fault::NoAnswer) << 0 << route << late;
            QTest::addRow("%s, nothing listens", name) << -1 << 0 << route << QString();
            // Answers that never end: bounded while they arrive, and ended by
            // the deadline however slowly their bytes keep coming.
            QTest::addRow("%s, endless header lines", name)
                << int(Fault::EndlessHeaderLines) << 0 << route << headTooLarge;
            QTest::addRow("%s, one endless header", name) << int(Fault::EndlessHeader) << 0 << route << headTooLarge;
            QTest::addRow("%s, endless 1-byte chunks", name)
                << int(Fault::EndlessChunks) << 0 << route << u"Answer larger than"_s;
            QTest::addRow("%s, endless 100 Continue", name)
                << int(Fault::EndlessContinue) << 0 << route << headTooLarge;
            QTest::addRow("%s, header lines trickling", name) << int(Fault::EndlessHeaderLines) << 5 << route << late;
            QTest::addRow("%s, chunks trickling", name) << int(Fault::EndlessChunks) << 5 << route << late;
            QTest::addRow("%s, 100 Continue trickling", name) << int(Fault::EndlessContinue) << 5 << route << late;
        }
    }
    void failedRequests() {
        QFETCH(int, kind);
        QFETCH(int, pauseMs);
        QFETCH(int, route);
        QFETCH(QString, message);
        // Only a player that never ends its answer in time is ended by the
        // time-out; every other fault must end the request by itself, so there
        // the time-out lies far beyond the wait and cannot win on a slow machine.
        const bool endsByTimeout = kind == int(Fault::NoAnswer) || pauseMs > 0;
        const int timeoutMs = endsByTimeout ? 250 : 10 * kWait;
        TRequestLimits limits;
        limits.commandTimeoutMs = timeoutMs;
        limits.probeTimeoutMs = timeoutMs;
        limits.maxAnswerBytes = kAnswerBound;
        std::optional<ScopedLimits> scopedTimeouts(limits);
        RecordingHandler handler;
        LogCapture log;
        Fault fault;
        fault.kind = Fault::Kind(std::max(kind, 0));
        fault.status = 404;
        fault.streamPauseMs = pauseMs;
        m_player->setFault(fault);
        const QString address = kind < 0 ? u"127.0.0.1:"_s + QString::number(closedPort()) : m_address;

        ThSend(address, u"/cgi-bin/do?cmd=status"_s, {}, TReplyRoute(route), rmGet, 0, handler.ref());
        waitIdle();
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5010"_s);
        QVERIFY(handler.calls.isEmpty());
        const QStringList errors = log.startingWith(u"Error: "_s);
        if (route == rrLoadMemo) {
            QCOMPARE(errors.size(), 1);
            const QString prefix = u"Error: [5010] [http://"_s + address + u"/cgi-bin/do?cmd=status] ["_s;
            QVERIFY2(errors.first().startsWith(prefix + message), qPrintable(errors.first()));
            QVERIFY(errors.first().endsWith(u']'));
        } else {
            QVERIFY(log.lines.isEmpty());
        }

        // The next request works. Its time-out lies beyond the wait as well:
        // a probe's own 1.5 s can pass on a loaded machine while the emulator
        // is still busy with the faulty answer.
        limits.commandTimeoutMs = 10 * kWait;
        limits.probeTimeoutMs = 10 * kWait;
        limits.maxAnswerBytes = TRequestLimits().maxAnswerBytes;
        scopedTimeouts.emplace(limits);
        m_player->clearFault();
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, TReplyRoute(route), rmGet, 0, handler.ref());
        waitIdle();
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
        QCOMPARE(handler.calls.size(), 1);
        QVERIFY(handler.calls.first().text.contains(u"protocol_version"_s));
    }

    void synchronousFailure_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QString>("message");
        const QString late = u"No complete answer within 300 ms"_s;
        QTest::newRow("404") << int(Fault::HttpError) << 0 << u"HTTP/1.1 404 Not Found"_s;
        QTest::newRow("garbage") << int(Fault::Garbage) << 0 << QString();
        QTest::newRow("never answers") << int(Fault::NoAnswer) << 0 << late;
        QTest::newRow("endless header lines") << int(Fault::EndlessHeaderLines) << 0 << u"Answer head larger than"_s;
        QTest::newRow("endless 1-byte chunks") << int(Fault::EndlessChunks) << 0 << u"Answer larger than"_s;
        QTest::newRow("chunks trickling") << int(Fault::EndlessChunks) << 5 << late;
        QTest::newRow("100 Continue trickling") << int(Fault::EndlessContinue) << 5 << late;
    }
    void synchronousFailure() {
        QFETCH(int, kind);
        QFETCH(int, pauseMs);
        QFETCH(QString, message);
        // A time-out only where the row expects one; elsewhere the fault
        // must end the request by itself.
        const bool endsByTimeout = message.startsWith(u"No complete answer"_s);
        const int timeoutMs = endsByTimeout ? 300 : 10 * kWait;
        TRequestLimits limits;
        limits.commandTimeoutMs = timeoutMs;
        limits.maxAnswerBytes = kAnswerBound;
        std::optional<ScopedLimits> shortTimeouts(limits);
        RecordingHandler handler;
        LogCapture log;
        Fault fault;
        fault.kind = Fault::Kind(kind);
        fault.status = 404;
        fault.streamPauseMs = pauseMs;
        m_player->setFault(fault);

        QElapsedTimer clock;
        clock.start();
        Send_Get(m_address, u"/cgi-bin/do?cmd=get_text"_s, u"a b"_s, handler.ref());
        // Never much longer than the time-out, however the player behaves.
        QVERIFY2(clock.elapsed() < std::min(timeoutMs, kWait) + 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5011"_s);
        QVERIFY(handler.calls.isEmpty());
        QCOMPARE(log.lines.size(), 2);
        QVERIFY2(log.lines[0].startsWith(u"Error: [5011] ["_s + message), qPrintable(log.lines[0]));
        QVERIFY(log.lines[1].startsWith(u"EHttpRequestError\r\nMessage:"_s + message));
        QVERIFY(log.lines[1].endsWith(u"\r\nhttp://"_s + m_address + u"/cgi-bin/do?cmd=get_texta%20b"_s));

        shortTimeouts.reset();
        m_player->clearFault();
        Send_Get(m_address, u"/cgi-bin/do?cmd=status"_s, {}, handler.ref());
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
        QCOMPARE(handler.calls.size(), 1);
        QCOMPARE(handler.calls.first().handler, u"LoadMemo"_s);
    }

    // A player holds its answer to an open until playback starts: a key, a
    // poll and the text entry that follow go out at once and are answered
    // while the open's answer is still held.
    void heldOpenDelaysNothingElse_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("key") << u"/cgi-bin/do?cmd=ir_code&ir_code=B748BF00"_s << false;
        QTest::newRow("poll") << u"/cgi-bin/do?cmd=status"_s << false;
        QTest::newRow("text entry (Send_Get)") << u"/cgi-bin/do?cmd=get_text"_s << true;
    }
    void heldOpenDelaysNothingElse() {
        QFETCH(QString, path);
        QFETCH(bool, synchronous);
        TRequestLimits limits;
        limits.commandTimeoutMs = kWait;
        limits.openTimeoutMs = 10 * kWait;
        ScopedLimits bounded(limits);
        Fault fault;
        fault.holdOpenMs = 10 * kWait;  // beyond every wait here
        m_player->setFault(fault);
        AnswerLog answers;
        ThSend(m_address, kOpen, u"smb://nas/film.mkv"_s, rrLoadMemo, rmGet, 1, answers.ref(), limits.openTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->requestCount(), 1, kWait);
        if (synchronous) {
            Send_Get(m_address, path, {}, answers.ref());
        } else {
            ThSend(m_address, path, {}, rrLoadMemo, rmGet, 1, answers.ref());
        }
        QTRY_COMPARE_WITH_TIMEOUT(answers.answered, QStringList{path}, kWait);
        QCOMPARE(m_player->requests().value(1).earlierUnanswered, 1);  // the open, still held
        QVERIFY(answers.unanswered.isEmpty());
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
        m_player.reset();  // the held open fails now
        waitIdle();
    }

    // A player that answers nothing gets at most maxInFlightPerPlayer
    // requests at once; the next leaves when one of them ends, in order.
    void requestsInFlightPerPlayerAreBounded() {
        TRequestLimits limits;
        limits.commandTimeoutMs = 10 * kWait;
        limits.maxInFlightPerPlayer = 2;
        ScopedLimits bounded(limits);
        Fault fault;
        fault.holdOpenMs = 300;
        m_player->setFault(fault);
        QList<QByteArray> given;
        for (int i = 0; i < 5; ++i) {
            const QString path = kOpen + QString::number(i);
            ThSend(m_address, path, {}, rrLoadMemo, rmGet, 0);
            given << getLine(path.toLatin1());
        }
        waitIdle();
        QCOMPARE(m_player->requestLines(), given);
        int most = 0;
        for (const emulator::RecordedRequest& request : m_player->requests()) {
            most = std::max(most, request.earlierUnanswered + 1);
        }
        QCOMPARE(most, limits.maxInFlightPerPlayer);
    }

    // Behind requests that get no answer, a request that cannot leave within
    // its own time-out from the call is dropped as a failed one, never sent
    // late; and no more than maxWaitingPerPlayer wait.
    void waitingRequestsAreBounded_data() {
        QTest::addColumn<int>("holdMs");         // how long the first request's answer is held
        QTest::addColumn<int>("waitTimeoutMs");  // of the requests that wait behind it
        QTest::addColumn<int>("maxWaiting");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QList<QByteArray>>("lines");
        const QByteArray held = getLine(kOpen.toLatin1() + "held");
        const QString tooLate = u"Not sent within 300 ms"_s;
        QTest::newRow("not sent in time") << 10 * kWait << 300 << 32 << QStringList{tooLate, tooLate, tooLate}
                                          << QList<QByteArray>{held};
        const QString tooMany = u"Not sent: more than 1 requests wait"_s;
        QTest::newRow("too many waiting") << 500 << 10 * kWait << 1 << QStringList{tooMany, tooMany}
                                          << QList<QByteArray>{held, getLine("/n2")};
    }
    void waitingRequestsAreBounded() {
        QFETCH(int, holdMs);
        QFETCH(int, waitTimeoutMs);
        QFETCH(int, maxWaiting);
        QFETCH(QStringList, reasons);
        QFETCH(QList<QByteArray>, lines);
        TRequestLimits limits;
        limits.maxInFlightPerPlayer = 1;
        limits.maxWaitingPerPlayer = maxWaiting;
        ScopedLimits bounded(limits);
        Fault fault;
        fault.holdOpenMs = holdMs;
        m_player->setFault(fault);
        AnswerLog answers;
        LogCapture log;
        ThSend(m_address, kOpen + u"held"_s, {}, rrLoadMemo, rmGet, 0, answers.ref(), 10 * kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->requestCount(), 1, kWait);
        for (int i = 0; i < 3; ++i) {
            ThSend(m_address, u"/n"_s + QString::number(i), {}, rrLoadMemo, rmGet, 0, answers.ref(), waitTimeoutMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered.size(), reasons.size(), kWait);
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5010"_s);
        const QStringList errors = log.startingWith(u"Error: [5010]"_s);
        QCOMPARE(errors.size(), reasons.size());
        for (int i = 0; i < errors.size(); ++i) {
            const QString prefix = u"Error: [5010] [http://"_s + m_address + u"/n"_s + QString::number(i) + u"] ["_s;
            QVERIFY2(errors[i].startsWith(prefix + reasons[i]), qPrintable(errors[i]));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_player->requestLines(), lines, kWait);
        m_player.reset();  // a held request fails now
        waitIdle();
        QCOMPARE(answers.unanswered.size() + answers.answered.size(), 4);
    }

    // An answer whose handler has gone by the time it arrives is dropped.
    void answerAfterItsHandlerIsGoneIsDropped() {
        auto handler = std::make_unique<RecordingHandler>();
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, rrLoadMemo, rmGet, 0, handler->ref());
        handler.reset();
        waitIdle();
        QCOMPARE(m_player->requestCount(), 1);
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
    }

    // The answer is handled before Send_Get returns.
    void synchronousAnswerIsHandledBeforeReturn() {
        RecordingHandler handler;
        Send_Get(m_address, u"/cgi-bin/do?cmd=status"_s, {}, handler.ref());
        QCOMPARE(handler.calls.size(), 1);
        QCOMPARE(handler.calls.first().url, u"/cgi-bin/do?cmd=status"_s);
        QCOMPARE(handler.calls.first().host, u"http://"_s + m_address);
    }

    void synchronousHandlerFailureIsASynchronousFailure() {
        RecordingHandler handler;
        handler.failNext = true;
        LogCapture log;
        Send_Get(m_address, u"/cgi-bin/do?cmd=status"_s, {}, handler.ref());
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5011"_s);
        QCOMPARE(log.startingWith(u"Error: [5011] [handler failed]"_s).size(), 1);
    }

    void handlerFailure_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<bool>("logged");
        QTest::newRow("general answer") << int(rrLoadMemo) << true;
        QTest::newRow("probe") << int(rrZidooStatus) << false;
    }
    void handlerFailure() {
        QFETCH(int, route);
        QFETCH(bool, logged);
        RecordingHandler handler;
        handler.failNext = true;
        LogCapture log;
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, TReplyRoute(route), rmGet, 0, handler.ref());
        waitIdle();
        QCOMPARE(log.lines, logged ? QStringList({u"Error: [5065] [handler failed]"_s}) : QStringList());
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, TReplyRoute(route), rmGet, 0, handler.ref());
        waitIdle();
        QCOMPARE(handler.calls.size(), 2);
    }

    void statusPush() {
        RecordingHandler handler;
        LogCapture log;
        CannedAnswer answer;
        answer.body = "Ok";
        m_player->setCannedAnswer(answer);
        const QString body = u"<path>\\\\NAS\\Films\\\u00E9t\u00E9 & co.mkv</path>"_s;
        ThSend(m_address, u"/?TEXT"_s, body, rrNone, rmPost, 1, handler.ref());
        waitIdle();
        const emulator::RecordedRequest request = m_player->requests().value(0);
        QCOMPARE(request.requestLine, QByteArray("POST /?TEXT HTTP/1.1"));
        QCOMPARE(request.body, Url_Encode(body).toLatin1());
        QCOMPARE(request.body, QByteArray("%3Cpath%3E//NAS/Films/%C3%A9t%C3%A9%20%26%20co.mkv%3C/path%3E"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/text; charset=utf-8"));
        QVERIFY(handler.calls.isEmpty());
        QCOMPARE(log.lines, QStringList({u"Url: [http://"_s + m_address + u"/?TEXT]"_s}));
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
    }

    // A failed push is logged, but the error code speaks of the player: the
    // push neither sets nor clears it.
    void failedStatusPush_data() {
        QTest::addColumn<QString>("playerError");
        QTest::addColumn<int>("kind");
        QTest::newRow("player fine") << QString() << -1;
        QTest::newRow("player failed") << u"5010"_s << -1;
        QTest::newRow("endless chunks") << QString() << int(Fault::EndlessChunks);
        QTest::newRow("endless 100 Continue") << QString() << int(Fault::EndlessContinue);
    }
    void failedStatusPush() {
        QFETCH(QString, playerError);
        QFETCH(int, kind);
        RecordingHandler handler;
        LogCapture log;
        Main_Settings.s_Error_HTTP = playerError;
        Fault fault;
        fault.kind = Fault::Kind(std::max(kind, 0));
        m_player->setFault(fault);
        const QString address = kind < 0 ? u"127.0.0.1:"_s + QString::number(closedPort()) : m_address;
        ThSend(address, u"/?TEXT"_s, u"<a>1</a>"_s, rrNone, rmPost, 1, handler.ref());
        waitIdle();
        QCOMPARE(Main_Settings.s_Error_HTTP, playerError);
        const QStringList errors = log.startingWith(u"Error: "_s);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(u"Error: [5008] [http://"_s + address + u"/?TEXT] ["_s),
                 qPrintable(errors.first()));
        QVERIFY(handler.calls.isEmpty());
    }

    // An address or path that cannot go on the wire as built is not sent.
    void unsendableRequests_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        QTest::newRow("port out of range") << u"127.0.0.1:99999"_s << u"/a"_s;
        QTest::newRow("path in the address") << u"127.0.0.1/x"_s << u"/a"_s;
        QTest::newRow("user in the address") << u"me@127.0.0.1"_s << u"/a"_s;
        QTest::newRow("blank in the address") << u"127.0.0.1: 18080"_s << u"/a"_s;
        QTest::newRow("empty segment") << QString() << u"//seekTo?positon=5"_s;
        QTest::newRow("dot segment") << QString() << u"/a/../b"_s;
    }
    void unsendableRequests() {
        QFETCH(QString, address);
        QFETCH(QString, path);
        if (address.isEmpty()) {
            address = m_address;
        }
        LogCapture log;
        AnswerLog answers;
        ThSend(address, path, u"p"_s, rrLoadMemo, rmGet, 0, answers.ref());
        ThSend(address, path, u"p"_s, rrDuneStatus, rmGet, 0, answers.ref());
        QCOMPARE(pendingRequestCount(), 0);
        // A failed request to the user: the icon's code, and the handler
        // hears of it once the caller has returned.
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5005"_s);
        QVERIFY(answers.unanswered.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered, QStringList{u"http://"_s + address + path}, kWait);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().startsWith(u"Error: [5005] [http://"_s + address + path + u"p] ["_s),
                 qPrintable(log.lines.first()));
        Send_Get(address, path, u"p"_s, answers.ref());
        QCOMPARE(Main_Settings.s_Error_HTTP, u"5011"_s);
        QCOMPARE(answers.unanswered.size(), 2);
        QTest::qWait(50);
        QCOMPARE(m_player->requestCount(), 0);
        QVERIFY(answers.answered.isEmpty());
    }

    // Requests to one slow player: each time-out counts from the request's
    // own start, not from the time it waited behind the others.
    void timeOutCountsFromTheRequestsStart() {
        TRequestLimits limits;
        limits.commandTimeoutMs = 750;
        ScopedLimits bounded(limits);
        Fault slow;
        slow.delayMs = 400;  // three in a row take longer than one time-out
        m_player->setFault(slow);
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            ThSend(m_address, u"/cgi-bin/do?cmd=status&n="_s + QString::number(i), {}, rrLoadMemo, rmGet, 0);
        }
        waitIdle();
        QCOMPARE(m_player->requestCount(), 3);
        QVERIFY2(log.startingWith(u"Error"_s).isEmpty(), qPrintable(log.lines.join(u'\n')));
    }

    // Commands to one player arrive in the order they were given, also while
    // the answers to those before are still to come.
    void commandsToOnePlayerArriveInOrder_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("answers at once") << 0;
        QTest::newRow("answers late") << 20;
    }
    void commandsToOnePlayerArriveInOrder() {
        QFETCH(int, delayMs);
        Fault fault;
        fault.delayMs = delayMs;
        m_player->setFault(fault);
        QList<QByteArray> given;
        for (int i = 0; i < 8; ++i) {
            ThSend(m_address, u"/n"_s + QString::number(i), {}, rrLoadMemo, rmGet, 0);
            given << getLine("/n" + QByteArray::number(i));
        }
        waitIdle();
        QCOMPARE(m_player->requestLines(), given);
    }

    // A burst of volume sets: the first goes at once, a newer one replaces
    // one still waiting, and those that go never arrive swapped; the last
    // one given always arrives last.
    void volumeSetsArriveInOrder() {
        TRequestLimits limits;
        limits.maxInFlightPerPlayer = 2;
        ScopedLimits bounded(limits);
        Fault fault;
        fault.delayMs = 5;
        m_player->setFault(fault);
        for (int round = 0; round < 20; ++round) {
            m_player->clearRequests();
            for (int volume = 1; volume <= 30; ++volume) {
                ThSend(m_address, u"/cgi-bin/do?cmd=set_playback_state&volume="_s, QString::number(volume), rrLoadMemo,
                       rmGet, 0, {}, 0, TSupersede::Volume);
                if (volume % 7 == 0) {
                    QTest::qWait(1);
                }
            }
            waitIdle();
            int last = 0;
            for (const QByteArray& line : m_player->requestLines()) {
                const int volume = line.split('=').last().split(' ').first().toInt();
                QVERIFY2(volume > last, line.constData());
                last = volume;
            }
            QCOMPARE(last, 30);
            QCOMPARE(m_player->requests().first().requestLine,
                     getLine("/cgi-bin/do?cmd=set_playback_state&volume=1"));
        }
    }

    // A player whose answers never end (or never come) holds back no request
    // to another player: however many of its requests wait, the other's
    // answer comes at once.
    void oneBadPlayerHoldsBackNoOther_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("never answers") << int(Fault::NoAnswer) << 0;
        QTest::newRow("header lines trickling") << int(Fault::EndlessHeaderLines) << 5;
        QTest::newRow("chunks trickling") << int(Fault::EndlessChunks) << 5;
    }
    void oneBadPlayerHoldsBackNoOther() {
        QFETCH(int, kind);
        QFETCH(int, pauseMs);
        // Time-outs far beyond the wait: only the other player's own road can
        // bring its answer.
        TRequestLimits limits;
        limits.commandTimeoutMs = 10 * kWait;
        ScopedLimits longTimeouts(limits);
        auto bad = std::make_unique<PlayerEmulator>(emulator::Family::Zidoo);
        QVERIFY(bad->listen());
        Fault fault;
        fault.kind = Fault::Kind(kind);
        fault.streamPauseMs = pauseMs;
        bad->setFault(fault);
        RecordingHandler handler;
        for (int i = 0; i < 8; ++i) {
            ThSend(bad->hostAndPort(), u"/ZidooMusicControl/getPlayStatus"_s, {}, rrLoadMemo, rmGet, 0, handler.ref());
        }
        QTRY_VERIFY_WITH_TIMEOUT(bad->requestCount() >= 1, kWait);
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, rrLoadMemo, rmGet, 0, handler.ref());
        QTRY_COMPARE_WITH_TIMEOUT(handler.calls.size(), 1, kWait);
        QCOMPARE(handler.calls.first().host, u"http://"_s + m_address);
        QVERIFY(pendingRequestCount() >= 8);  // the bad player's requests are still going
        bad.reset();                          // its requests now fail at once
        waitIdle();
        QCOMPARE(handler.calls.size(), 1);
    }

    // After a switch of the active player, what still waits for the player
    // before is dropped and never reaches it; what it has on the wire may
    // still end, but no longer speaks for the error code. The new player's
    // requests are untouched.
    void switchDropsWhatTheOldPlayerHadWaiting() {
        TRequestLimits limits;
        limits.commandTimeoutMs = 10 * kWait;
        limits.maxInFlightPerPlayer = 1;
        ScopedLimits bounded(limits);
        auto old = std::make_unique<PlayerEmulator>(emulator::Family::Dune);
        QVERIFY(old->listen());
        Fault fault;
        fault.holdOpenMs = 10 * kWait;
        old->setFault(fault);
        AnswerLog answers;
        LogCapture log;
        const QString oldHost = u"http://"_s + old->hostAndPort();
        ThSend(old->hostAndPort(), kOpen + u"a"_s, {}, rrLoadMemo, rmGet, 1, answers.ref());
        QTRY_COMPARE_WITH_TIMEOUT(old->requestCount(), 1, kWait);
        ThSend(old->hostAndPort(), u"/cgi-bin/do?cmd=status"_s, {}, rrLoadMemo, rmGet, 1, answers.ref(), 0,
               TSupersede::Status);
        ThSend(old->hostAndPort(), u"/cgi-bin/do?cmd=ir_code&ir_code=B748BF00"_s, {}, rrLoadMemo, rmGet, 1,
               answers.ref());
        QCOMPARE(pendingRequestCount(), 3);

        dropRequestsToOtherPlayers(m_address);
        QCOMPARE(pendingRequestCount(), 1);  // the open on the wire
        QCOMPARE(log.startingWith(u"Not sent: "_s),
                 QStringList({u"Not sent: ["_s + oldHost + u"/cgi-bin/do?cmd=status] [another player was chosen]"_s,
                              u"Not sent: ["_s + oldHost +
                                  u"/cgi-bin/do?cmd=ir_code&ir_code=B748BF00] [another player was chosen]"_s}));
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, rrLoadMemo, rmGet, 1, answers.ref());
        QTRY_COMPARE_WITH_TIMEOUT(answers.answered, QStringList{u"/cgi-bin/do?cmd=status"_s}, kWait);
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());

        old.reset();  // the open fails: logged, but the new player's icon stays
        waitIdle();
        QCOMPARE(log.startingWith(u"Error: [5010] ["_s + oldHost).size(), 1);
        QCOMPARE(Main_Settings.s_Error_HTTP, QString());
        QCOMPARE(m_player->requestCount(), 1);
    }

    // Whoever hands in an on-the-wire callback hears once: when the whole
    // request is at the player, before its answer, or, for one that never
    // leaves, when it failed, was dropped, replaced or refused. Never from
    // within its own ThSend, never twice.
    void onWireIsToldOnce_data() {
        QTest::addColumn<int>("wireCase");
        QTest::newRow("written") << int(Written);
        QTest::newRow("connection refused") << int(Refused);
        QTest::newRow("waited longer than its time-out") << int(WaitedTooLong);
        QTest::newRow("too many waiting") << int(TooManyWaiting);
        QTest::newRow("replaced by a newer one") << int(Replaced);
        QTest::newRow("another player chosen") << int(OtherPlayerChosen);
        QTest::newRow("cannot be sent as built") << int(Unsendable);
        QTest::newRow("no address") << int(NoAddress);
    }
    void onWireIsToldOnce() {
        QFETCH(int, wireCase);
        TRequestLimits limits;
        limits.maxInFlightPerPlayer = 1;
        limits.maxWaitingPerPlayer = wireCase == TooManyWaiting ? 1 : 32;
        ScopedLimits bounded(limits);
        const QString status = u"/cgi-bin/do?cmd=status"_s;
        // The request on the wire ahead of the one told, where it has to wait.
        const bool waits = wireCase == WaitedTooLong || wireCase == TooManyWaiting || wireCase == Replaced ||
                           wireCase == OtherPlayerChosen;
        if (waits) {
            Fault fault;
            fault.holdOpenMs = 10 * kWait;
            m_player->setFault(fault);
            ThSend(m_address, kOpen + u"held"_s, {}, rrLoadMemo, rmGet, 0, {}, 10 * kWait);
            QTRY_COMPARE_WITH_TIMEOUT(m_player->requestCount(), 1, kWait);
        }
        // A player of the test's own, which reads the request only when told.
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        QTcpSocket* atPeer = nullptr;
        QByteArray arrived;
        int told = 0;
        int pendingWhenTold = -1;
        const TOnWire onWire = [&]() {
            ++told;
            pendingWhenTold = pendingRequestCount();
            if (wireCase != Written) {
                return;
            }
            // This thread alone writes the request: blocked here, it is at the
            // peer already or it never comes.
            if (!peer.hasPendingConnections() && !peer.waitForNewConnection(kWait)) {
                return;
            }
            atPeer = peer.nextPendingConnection();
            while (!arrived.endsWith("\r\n\r\n") && (atPeer->bytesAvailable() > 0 || atPeer->waitForReadyRead(kWait))) {
                arrived += atPeer->readAll();
            }
        };
        const QString peerAddress = u"127.0.0.1:"_s + QString::number(peer.serverPort());
        switch (wireCase) {
            case Written:
                ThSend(peerAddress, status, {}, rrLoadMemo, rmGet, 0, {}, 10 * kWait, TSupersede::Never, onWire);
                break;
            case Refused:
                ThSend(u"127.0.0.1:"_s + QString::number(closedPort()), status, {}, rrLoadMemo, rmGet, 0, {}, 0,
                       TSupersede::Never, onWire);
                break;
            case WaitedTooLong:
                ThSend(m_address, status, {}, rrLoadMemo, rmGet, 0, {}, 300, TSupersede::Never, onWire);
                break;
            case TooManyWaiting:
            case OtherPlayerChosen:
                ThSend(m_address, status, {}, rrLoadMemo, rmGet, 0, {}, 0, TSupersede::Never, onWire);
                break;
            case Replaced:
                ThSend(m_address, status, {}, rrLoadMemo, rmGet, 0, {}, 0, TSupersede::Status, onWire);
                break;
            case Unsendable:
                ThSend(m_address, u"/a/../b"_s, {}, rrLoadMemo, rmGet, 0, {}, 0, TSupersede::Never, onWire);
                break;
            case NoAddress:
                ThSend({}, status, {}, rrLoadMemo, rmGet, 0, {}, 0, TSupersede::Never, onWire);
                break;
        }
        QCOMPARE(told, 0);
        if (wireCase == TooManyWaiting || wireCase == Replaced) {
            ThSend(m_address, status + u"&newer"_s, {}, rrLoadMemo, rmGet, 0, {}, 0, TSupersede::Status);
        } else if (wireCase == OtherPlayerChosen) {
            dropRequestsToOtherPlayers(peerAddress);
        }
        QTRY_COMPARE_WITH_TIMEOUT(told, 1, kWait);
        if (wireCase == Written) {
            // Told before the answer, with all of the request at the player.
            QCOMPARE(pendingWhenTold, 1);
            QVERIFY2(arrived.startsWith(QByteArray(getLine(status.toLatin1()) + "\r\n")) && arrived.endsWith("\r\n\r\n"),
                     arrived.constData());
            atPeer->abort();  // no answer: the request fails now
        }
        if (waits) {
            QCOMPARE(m_player->requestLines(), QList<QByteArray>{getLine(kOpen.toLatin1() + "held")});
            m_player.reset();  // the held open fails now
        }
        waitIdle();
        QCOMPARE(told, 1);
    }

    // A player that takes the connection at once (the loopback completes the
    // handshake within connect()) has the whole request before ThSend returns:
    // it does not wait for a turn of the event loop behind whatever else that
    // turn holds, a key's paint among them.
    void requestLeavesWithItsSend() {
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        const QString status = u"/cgi-bin/do?cmd=status"_s;
        ThSend(u"127.0.0.1:"_s + QString::number(peer.serverPort()), status, {}, rrLoadMemo, rmGet, 0, {}, kWait);
        // This thread blocks from here on: nothing of the sender's runs.
        QVERIFY(peer.waitForNewConnection(kWait));
        QTcpSocket* atPeer = peer.nextPendingConnection();
        QByteArray arrived;
        while (!arrived.endsWith("\r\n\r\n") && (atPeer->bytesAvailable() > 0 || atPeer->waitForReadyRead(kWait))) {
            arrived += atPeer->readAll();
        }
        QVERIFY2(arrived.startsWith(QByteArray(getLine(status.toLatin1()) + "\r\n")), arrived.constData());
        atPeer->abort();
        waitIdle();
    }

    // A discovery scan does not hold back a key press.
    void probesHaveTheirOwnQueue() {
        TRequestLimits limits;
        limits.maxProbesInFlight = 1;
        limits.probeTimeoutMs = 500;
        ScopedLimits bounded(limits);
        PlayerEmulator silent(emulator::Family::Zidoo);
        QVERIFY(silent.listen());
        Fault fault;
        fault.kind = Fault::NoAnswer;
        silent.setFault(fault);
        RecordingHandler handler;
        for (int i = 0; i < 3; ++i) {
            ThSend(silent.hostAndPort(), u"/ZidooControlCenter/getModel"_s, {}, rrZidooStatus, rmGet, 0, handler.ref());
        }
        ThSend(m_address, u"/cgi-bin/do?cmd=status"_s, {}, rrLoadMemo, rmGet, 0, handler.ref());
        QTRY_COMPARE_WITH_TIMEOUT(handler.calls.size(), 1, kWait);
        QCOMPARE(handler.calls.first().handler, u"LoadMemo"_s);
        QVERIFY(pendingRequestCount() >= 1);  // the probes still wait for their turn
        QVERIFY(silent.requestCount() < 3);
        silent.clearFault();
        waitIdle();
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
