// The built-in server through a real socket on 127.0.0.1, with the window's
// side stood in for by a recorder: what each request does, what it logs,
// what it answers, and what it refuses without any effect.

#include "command_server.h"
#include "log_router.h"
#include "module_trace.h"
#include "server_client.h"
#include "server_command.h"
#include "server_commands.h"
#include "server_limits.h"
#include "settings.h"
#include "site_check.h"
#include "url_codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>

using namespace Qt::StringLiterals;
using serverfixture::exchange;
using serverfixture::postText;
using serverfixture::RawClient;

namespace {

class RecordingCommands final : public IServerCommands {
public:
    void setRandom(const QString& value) override { calls << u"random:"_s + value; }
    void playPath(const QString& path) override { calls << u"play:"_s + path; }
    void padCommand(const QString& actionName) override { calls << u"pad:"_s + actionName; }
    void executeAction(const QString& actionName) override { calls << u"execute:"_s + actionName; }
    void setVolume(const QString& value) override {
        calls << u"volume:"_s + value;
        if (onVolume) {
            onVolume();
        }
    }
    QStringList calls;
    std::function<void()> onVolume;  // runs while the command is being served
};

QByteArray encoded(const QString& text) { return Url_Encode(text).toLatin1(); }

QByteArray volumeCommand(const QString& value) {
    return postText("TEXT", encoded(u"<action>VOLUME</action><VALUE>"_s + value + u"</VALUE>"_s));
}

// A client that sends the rest of its request one byte every 20 ms.
class Trickler {
public:
    Trickler(RawClient& client, const QByteArray& rest) : m_client(client), m_rest(rest) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() {
            if (m_sent < m_rest.size() && !m_client.closed) {
                m_client.send(m_rest.mid(m_sent++, 1));
            }
        });
        m_timer.start();
    }
    bool allSent() const { return m_sent == m_rest.size(); }

private:
    RawClient& m_client;
    QByteArray m_rest;
    qsizetype m_sent = 0;
    QTimer m_timer;
};

QByteArray utf16WithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

}  // namespace

class TestCommandServer : public QObject {
    Q_OBJECT

    RecordingCommands m_commands;
    std::unique_ptr<TCommandServer> m_server;
    QStringList m_log;
    TServerLimits m_limits;
    qint64 m_now = 1000;  // the clock of the tests that decide who gives way
    static inline QStringList* s_warnings = nullptr;

    static void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && s_warnings != nullptr) {
            *s_warnings << message;
        }
    }

    quint16 port() const { return m_server->serverPort(); }
    void restart(const TServerLimits& limits) {
        setServerLimits(limits);
        QVERIFY2(m_server->start(u"127.0.0.1"_s, 0), qPrintable(m_server->errorString()));
    }
    // A normal request still gets its answer.
    void stillServes() {
        const auto client = exchange(port(), "GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 Ok"));
    }

private Q_SLOTS:
    void init() {
        m_now = 1000;
        m_limits = serverLimits();
        Settings = TSettings();
        Settings.s_Show_Random = u"Off"_s;
        m_commands.calls.clear();
        m_commands.onVolume = {};
        m_log.clear();
        Reset_Module_Count();  // the trace's repeat line stays out of the counts
        Set_Log_Sink([this](const QString& line) { m_log << line; });
        m_server = std::make_unique<TCommandServer>(m_commands);
        QVERIFY2(m_server->start(u"127.0.0.1"_s, 0), qPrintable(m_server->errorString()));
    }
    void cleanup() {
        m_server.reset();
        Set_Log_Sink({});
        setServerLimits(m_limits);
    }

    // A command's body, what it does and the one line it logs; the reply is
    // the default one in every case.
    void commands_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("log");
        const QString share = u"\\\\NAS\\Films\\\u00C9t\u00E9 & co.mkv"_s;
        const QString sent = u"//NAS/Films/\u00C9t\u00E9 & co.mkv"_s;  // Url_Encode turns "\" into "/"
        QTest::newRow("play a share path")
            << QByteArray("TEXT") << encoded(u"<action>PLAY</action><path>"_s + share + u"</path><player>x</player>"_s)
            << QStringList{u"play:"_s + sent}
            << QStringList{u"CommandGet: Received: action [PLAY] path ["_s + sent + u"] "_s};
        QTest::newRow("query in lower case")
            << QByteArray("text") << encoded(u"<action>STOP</action>"_s) << QStringList{u"pad:A_Stop"_s}
            << QStringList{u"CommandGet: Received: action [STOP] "_s};
        QTest::newRow("action in lower case")
            << QByteArray("TEXT") << encoded(u"<action>play</action>"_s) << QStringList{}
            << QStringList{u"CommandGet: Received: action [play] "_s};
        QTest::newRow("play without path")
            << QByteArray("TEXT") << encoded(u"<action>PLAY</action><path></path>"_s) << QStringList{u"pad:A_Play"_s}
            << QStringList{u"CommandGet: Received: action [PLAY] "_s};
        QTest::newRow("random on") << QByteArray("TEXT") << encoded(u"<RANDOM>On</RANDOM>"_s)
                                   << QStringList{u"random:On"_s}
                                   << QStringList{u"CommandGet: Received: RANDOM [On] "_s};
        QTest::newRow("random as it is") << QByteArray("TEXT") << encoded(u"<RANDOM>Off</RANDOM>"_s) << QStringList{}
                                         << QStringList{u"CommandGet: Received: RANDOM [Off] "_s};
        QTest::newRow("volume") << QByteArray("TEXT") << encoded(u"<action>VOLUME</action><VALUE>35</VALUE>"_s)
                                << QStringList{u"volume:35"_s}
                                << QStringList{u"CommandGet: Received: action [VOLUME] VALUE [35] "_s};
        QTest::newRow("volume up") << QByteArray("TEXT") << encoded(u"<action>VOLUME-UP</action>"_s)
                                   << QStringList{u"execute:A_V_Up"_s}
                                   << QStringList{u"CommandGet: Received: action [VOLUME-UP] "_s};
        QTest::newRow("volume down") << QByteArray("TEXT") << encoded(u"<action>VOLUME-DOWN</action>"_s)
                                     << QStringList{u"execute:A_V_Down"_s}
                                     << QStringList{u"CommandGet: Received: action [VOLUME-DOWN] "_s};
        QTest::newRow("all elements, random first")
            << QByteArray("TEXTX")
            << encoded(u"<VALUE>7</VALUE><RANDOM>On</RANDOM><action>REW</action><path>p</path>"_s)
            << QStringList{u"random:On"_s, u"pad:A_Rew"_s}
            << QStringList{u"CommandGet: Received: action [REW] path [p] RANDOM [On] VALUE [7] "_s};
        QTest::newRow("first occurrence")
            << QByteArray("TEXT") << encoded(u"<action>PAUSE</action><action>STOP</action>"_s)
            << QStringList{u"pad:A_Pause"_s} << QStringList{u"CommandGet: Received: action [PAUSE] "_s};
        QTest::newRow("no element") << QByteArray("TEXT") << QByteArray("hello") << QStringList{}
                                    << QStringList{u"CommandGet: Received: "_s};
        QTest::newRow("empty body") << QByteArray("TEXT") << QByteArray() << QStringList{} << QStringList{};
        QTest::newRow("other query") << QByteArray("PLAY") << encoded(u"<action>PLAY</action>"_s) << QStringList{}
                                     << QStringList{};
        QTest::newRow("plus stays a plus")
            << QByteArray("TEXT") << QByteArray("<action>RECORD</action><path>a+b</path>")
            << QStringList{u"pad:A_Record"_s} << QStringList{u"CommandGet: Received: action [RECORD] path [a+b] "_s};
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("TEXT") << utf16WithBom(u"<action>FWD</action><path>\u0416</path>"_s)
            << QStringList{u"pad:A_Fwd"_s} << QStringList{u"CommandGet: Received: action [FWD] path [\u0416] "_s};
        QTest::newRow("invalid percent escapes")
            << QByteArray("TEXT") << QByteArray("<action>STOP</action><path>%zz%4%</path>")
            << QStringList{u"pad:A_Stop"_s} << QStringList{u"CommandGet: Received: action [STOP] path [%zz%4%] "_s};
        QTest::newRow("escaped U+FEFF is a character")
            << QByteArray("TEXT") << QByteArray("<action>STOP</action><path>%EF%BB%BFa</path>")
            << QStringList{u"pad:A_Stop"_s} << QStringList{u"CommandGet: Received: action [STOP] path [\uFEFFa] "_s};
        QTest::newRow("invalid UTF-8") << QByteArray("TEXT")
                                       << QByteArray("<action>STOP</action><path>%C3%28\xff</path>")
                                       << QStringList{u"pad:A_Stop"_s}
                                       << QStringList{u"CommandGet: Received: action [STOP] path [\uFFFD(\uFFFD] "_s};
        QTest::newRow("tag never closes") << QByteArray("TEXT") << QByteArray("<action>STOP<path>x") << QStringList{}
                                          << QStringList{u"CommandGet: Received: "_s};
        const QByteArray stop = encoded(u"<action>STOP</action>"_s);
        QTest::newRow("body of exactly 1 MiB")
            << QByteArray("TEXT") << stop + QByteArray((1 << 20) - stop.size(), 'x') << QStringList{u"pad:A_Stop"_s}
            << QStringList{u"CommandGet: Received: action [STOP] "_s};
        QString nested;
        for (int i = 0; i < 1000; ++i) {
            nested = u"<action>"_s + nested + u"</action>"_s;
        }
        // The line is longer than the log keeps.
        QTest::newRow("1000 nested tags")
            << QByteArray("TEXT") << encoded(nested) << QStringList{}
            << QStringList{Bound_Log_Line(u"CommandGet: Received: action ["_s +
                                          nested.sliced(8, nested.indexOf(u"</action>"_s) - 8) + u"] "_s)};
    }
    void commands() {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, log);
        const auto client = exchange(port(), postText(query, body));
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(client->body(), QByteArray());
        QCOMPARE(m_commands.calls, calls);
        QCOMPARE(m_log, log);
    }

    // A probe is logged in nine lines and answered "Ok" / "Ok./.".
    void chromeProbe() {
        const auto client = exchange(port(), "GET /?chrome&x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 Ok"));
        QCOMPARE(client->body(), QByteArray("Ok./."));
        const QString rule(33, u'=');
        QCOMPARE(m_log,
                 (QStringList{rule, u"RemoteIP: 127.0.0.1"_s, u"Command: GET"_s, u"QueryParams: chrome&x=1"_s,
                              u"URI: /"_s, u"ResponseText: OK"_s, u"ContentText: "_s, u"ResponseText: OK"_s, rule}));
        QVERIFY(m_commands.calls.isEmpty());
    }

    // Anything else gets the default reply and changes nothing.
    void defaultReply_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("no query") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTest::newRow("TEXT by GET without body") << QByteArray("GET /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTest::newRow("other path") << QByteArray("GET /a/b?c HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    void defaultReply() {
        QFETCH(QByteArray, request);
        const auto client = exchange(port(), request);
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(client->body(), QByteArray());
        QVERIFY(m_commands.calls.isEmpty());
        QVERIFY(m_log.isEmpty());
    }

    // What the server refuses gets an error reply and has no effect; the
    // server keeps serving.
    void refusals_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        const QByteArray command = encoded(u"<action>STOP</action>"_s);
        QTest::newRow("body over 1 MiB") << postText("TEXT", command + QByteArray((1 << 20) + 1, 'x'))
                                         << QByteArray("413");
        QTest::newRow("body of 10 MB") << postText("TEXT", command + QByteArray(10'000'000, 'x')) << QByteArray("413");
        QTest::newRow("huge length announced")
            << QByteArray("POST /?TEXT HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n") << QByteArray("413");
        QTest::newRow("head over the bound")
            << QByteArray("GET /?CHROME HTTP/1.1\r\nX-Filler: " + QByteArray(20000, 'a') + "\r\n\r\n")
            << QByteArray("431");
        QTest::newRow("garbage request line") << QByteArray("\x01\x02 hello there\r\n\r\n") << QByteArray("400");
        QTest::newRow("no version") << QByteArray("GET /?CHROME\r\n\r\n") << QByteArray("400");
        QTest::newRow("bad header line") << QByteArray("GET /?CHROME HTTP/1.1\r\nno colon here\r\n\r\n")
                                         << QByteArray("400");
        QTest::newRow("bad length") << QByteArray("POST /?TEXT HTTP/1.1\r\nContent-Length: 1x\r\n\r\n")
                                    << QByteArray("400");
        QTest::newRow("two lengths")
            << QByteArray("POST /?TEXT HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
            << QByteArray("400");
        QTest::newRow("chunked")
            << QByteArray("POST /?TEXT HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
            << QByteArray("411");
        QTest::newRow("PUT") << QByteArray("PUT /?TEXT HTTP/1.1\r\nContent-Length: " +
                                           QByteArray::number(command.size()) + "\r\n\r\n" + command)
                             << QByteArray("501");
        QTest::newRow("DELETE") << QByteArray("DELETE /?TEXT HTTP/1.1\r\n\r\n") << QByteArray("501");
        QTest::newRow("HTTP/2.0") << QByteArray("GET /?CHROME HTTP/2.0\r\n\r\n") << QByteArray("505");
        QTest::newRow("absolute form without host") << QByteArray("GET http:///?CHROME HTTP/1.1\r\n\r\n")
                                                    << QByteArray("400");
        QTest::newRow("other scheme") << QByteArray("GET ftp://127.0.0.1/?CHROME HTTP/1.1\r\n\r\n")
                                      << QByteArray("400");
    }
    void refusals() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        const auto client = exchange(port(), request);
        QVERIFY2(client->statusLine().startsWith(QByteArray("HTTP/1.1 " + status + ' ')),
                 client->statusLine().constData());
        QTRY_VERIFY(client->closed);
        QVERIFY(m_commands.calls.isEmpty());
        QVERIFY(m_log.isEmpty());
        stillServes();
    }

    // A client that goes away in the middle of its body has no effect.
    void clientClosesMidBody() {
        RawClient client;
        QVERIFY(client.connectTo(port()));
        client.send("POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n<action>STOP</action>");
        QTRY_COMPARE(m_server->openConnections(), 1);
        client.socket.abort();
        QTRY_COMPARE(m_server->openConnections(), 0);
        QVERIFY(m_commands.calls.isEmpty());
        stillServes();
    }

    // A client that asks before it sends its body is told to go on.
    void expectContinue() {
        RawClient client;
        QVERIFY(client.connectTo(port()));
        const QByteArray body = encoded(u"<action>PAUSE</action>"_s);
        client.send("POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n");
        QTRY_VERIFY(client.received.startsWith("HTTP/1.1 100 Continue\r\n\r\n"));
        client.received.clear();
        client.send(body);
        QVERIFY(client.waitReply());
        QCOMPARE(client.statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(m_commands.calls, QStringList{u"pad:A_Pause"_s});
    }

    // Commands on one kept-alive connection and on several connections take
    // effect once each, in the order they came.
    void effectsInArrivalOrder() {
        RawClient kept;
        QVERIFY(kept.connectTo(port()));
        QStringList expected;
        for (int i = 0; i < 20; ++i) {
            const QString value = QString::number(i);
            expected << u"volume:"_s + value;
            if (i % 2 == 0) {
                kept.received.clear();
                kept.send(postText("TEXT", encoded(u"<action>VOLUME</action><VALUE>"_s + value + u"</VALUE>"_s)));
                QVERIFY(kept.waitReply());
            } else {
                exchange(port(),
                         postText("TEXT", encoded(u"<action>VOLUME</action><VALUE>"_s + value + u"</VALUE>"_s)));
            }
        }
        QVERIFY(!kept.closed);
        QCOMPARE(m_commands.calls, expected);
    }

    // A target in absolute form, as a client that speaks to a proxy sends
    // it, is the same command.
    void absoluteFormTarget_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("address and port") << QByteArray("http://127.0.0.1:3210/?TEXT");
        QTest::newRow("scheme in capitals") << QByteArray("HTTP://LOCALHOST/?TEXT");
        QTest::newRow("no path") << QByteArray("http://127.0.0.1:3210?TEXT");
    }
    void absoluteFormTarget() {
        QFETCH(QByteArray, target);
        const QByteArray body = encoded(u"<action>STOP</action>"_s);
        const auto client = exchange(port(), "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(m_commands.calls, QStringList{u"pad:A_Stop"_s});
    }

    // Two commands on one connection, the first piece of bytes holding the
    // first command and the start of the second: both are carried out.
    void pipelinedCommandCutInTwo_data() {
        QTest::addColumn<int>("cut");  // bytes of the second command in the first piece
        const QByteArray second = volumeCommand(u"2"_s);
        QTest::newRow("in the request line") << 8;
        QTest::newRow("in a header") << int(second.indexOf("Host:") + 3);
        QTest::newRow("in the body") << int(second.size() - 5);
    }
    void pipelinedCommandCutInTwo() {
        QFETCH(int, cut);
        const QByteArray second = volumeCommand(u"2"_s);
        RawClient client;
        QVERIFY(client.connectTo(port()));
        client.send(volumeCommand(u"1"_s) + second.first(cut));
        QTRY_COMPARE(client.statusLines().size(), 1);
        client.send(second.sliced(cut));
        QTRY_COMPARE(client.statusLines().size(), 2);
        QCOMPARE(client.statusLines(), (QList<QByteArray>{"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}));
        QCOMPARE(m_commands.calls, (QStringList{u"volume:1"_s, u"volume:2"_s}));
        QVERIFY(!client.closed);
    }

    // Commands written one after another in pieces, each piece arriving
    // alone: each is carried out once, in order, wherever the cuts fall.
    void pipelinedCommandsInPieces_data() {
        QTest::addColumn<int>("piece");
        QTest::newRow("a byte at a time") << 1;
        QTest::newRow("7 bytes") << 7;
        QTest::newRow("61 bytes") << 61;
    }
    void pipelinedCommandsInPieces() {
        QFETCH(int, piece);
        QByteArray all;
        for (int i = 0; i < 3; ++i) {
            all += volumeCommand(QString::number(i));
        }
        RawClient client;
        QVERIFY(client.connectTo(port()));
        QDeadlineTimer deadline(60000);
        for (qsizetype at = 0; at < all.size(); at += piece) {
            client.send(all.mid(at, piece));
            while (m_server->stats().bytesReceived < std::min<qsizetype>(at + piece, all.size()) &&
                   !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            }
        }
        QTRY_COMPARE(client.statusLines().size(), 3);
        QCOMPARE(client.statusLines(), QList<QByteArray>(3, "HTTP/1.1 200 OK"));
        QCOMPARE(m_commands.calls, (QStringList{u"volume:0"_s, u"volume:1"_s, u"volume:2"_s}));
    }

    // Many commands written at once on one connection: each is carried out
    // once and answered, in order. The guard looks at each byte a bounded
    // number of times, and reads no more ahead of the request being served
    // than one read.
    void manyPipelinedCommands() {
        TServerLimits limits = m_limits;
        limits.readChunkBytes = 1024;
        restart(limits);
        constexpr int kCount = 500;
        QByteArray all;
        QStringList expected;
        for (int i = 0; i < kCount; ++i) {
            all += volumeCommand(QString::number(i));
            expected << u"volume:"_s + QString::number(i);
        }
        RawClient client;
        QVERIFY(client.connectTo(port()));
        client.send(all);
        QTRY_COMPARE_WITH_TIMEOUT(m_commands.calls.size(), kCount, 60000);
        QTRY_COMPARE(client.statusLines().size(), kCount);
        QCOMPARE(m_commands.calls, expected);
        QCOMPARE(client.statusLines(), QList<QByteArray>(kCount, "HTTP/1.1 200 OK"));
        const TServerStats stats = m_server->stats();
        QVERIFY2(stats.bytesExamined <= 3 * all.size(),
                 qPrintable(QString::number(stats.bytesExamined) + u" examined"_s));
        QCOMPARE(stats.bytesReceived, all.size());
        QVERIFY2(stats.mostWaiting <= 1 + limits.readChunkBytes / volumeCommand(u"0"_s).size(),
                 qPrintable(QString::number(stats.mostWaiting) + u" waited"_s));
    }

    // The log window lets events through while it shows a line, so a
    // command's handling may see the next requests arrive: commands on
    // several connections are still carried out one after another, each
    // connection's in its order, and each answered in order.
    void commandsWhileTheLogLetsEventsThrough() {
        Set_Log_Sink([this](const QString& line) {
            m_log << line;
            QCoreApplication::processEvents();
        });
        constexpr int kCount = 40;
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int c = 0; c < 3; ++c) {
            clients.push_back(std::make_unique<RawClient>());
            QVERIFY(clients.back()->connectTo(port()));
        }
        for (int i = 0; i < kCount; ++i) {
            for (int c = 0; c < 3; ++c) {
                clients[c]->send(volumeCommand(QString::number(c) + u':' + QString::number(i)));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_commands.calls.size(), 3 * kCount, 60000);
        std::vector<int> next(3, 0);
        for (const QString& call : std::as_const(m_commands.calls)) {
            const int c = call.section(u':', 1, 1).toInt();
            QCOMPARE(call.section(u':', 2, 2).toInt(), next[c]++);
        }
        for (int c = 0; c < 3; ++c) {
            QTRY_COMPARE(clients[c]->statusLines().size(), kCount);
        }
        const QStringList received = m_log.filter(u"CommandGet: "_s);  // without the trace's repeat lines
        QCOMPARE(received.size(), 3 * kCount);
        for (int k = 0; k < received.size(); ++k) {
            QCOMPARE(received[k].section(u'[', 2), m_commands.calls[k].section(u':', 1) + u"] "_s);
        }
    }

    // While the log window shows a line it lets events through, but not the
    // user's input. Commands that keep arriving on several connections are
    // still handled one after another with turns of the event loop between
    // them, where input is heard: no turn handles more than a few of them.
    void eventLoopTurnsBetweenCommands() {
        Set_Log_Sink([this](const QString& line) {
            m_log << line;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        constexpr int kCount = 100;
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int c = 0; c < 2; ++c) {
            clients.push_back(std::make_unique<RawClient>());
            QVERIFY(clients.back()->connectTo(port()));
            QByteArray all;
            for (int i = 0; i < kCount; ++i) {
                all += volumeCommand(QString::number(c) + u':' + QString::number(i));
            }
            clients.back()->send(all);
        }
        qsizetype most = 0;
        QElapsedTimer waited;
        waited.start();
        while (m_commands.calls.size() < 2 * kCount && waited.elapsed() < 60000) {
            const qsizetype before = m_commands.calls.size();
            QCoreApplication::processEvents();  // one turn
            most = std::max(most, m_commands.calls.size() - before);
        }
        QCOMPARE(m_commands.calls.size(), 2 * kCount);
        QVERIFY2(most <= 3, qPrintable(QString::number(most) + u" commands in one turn"_s));
    }

    // A command followed on its connection by a request that is refused:
    // the command is carried out and answered first, then the refusal.
    void refusalAfterPipelinedCommand() {
        RawClient client;
        QVERIFY(client.connectTo(port()));
        client.send(volumeCommand(u"1"_s) + "GET /?CHROME\r\n\r\n");
        QTRY_VERIFY(client.closed);
        QCOMPARE(client.statusLines(), (QList<QByteArray>{"HTTP/1.1 200 OK", "HTTP/1.1 400 Bad Request"}));
        QCOMPARE(m_commands.calls, QStringList{u"volume:1"_s});
    }

    // A head or a body that trickles in is cut off once its time is up,
    // however often a byte comes; the request has no effect.
    void tricklingRequestIsCutOff_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("atOnce");  // bytes sent at once before the trickle
        const QByteArray head = "GET /?CHROME HTTP/1.1\r\nX-Slow: " + QByteArray(1000, 'a') + "\r\n\r\n";
        QTest::newRow("head") << head << 0;
        const QByteArray body = encoded(u"<action>STOP</action>"_s) + QByteArray(1000, 'x');
        const QByteArray command = postText("TEXT", body);
        QTest::newRow("body") << command << int(command.size() - body.size());
    }
    void tricklingRequestIsCutOff() {
        QFETCH(QByteArray, request);
        QFETCH(int, atOnce);
        TServerLimits limits = m_limits;
        limits.headTimeoutMs = 300;
        limits.minBodyBytesPerSecond = 1000;
        limits.idleTimeoutMs = 60000;
        restart(limits);
        RawClient client;
        QVERIFY(client.connectTo(port()));
        client.send(request.first(atOnce));
        const Trickler trickler(client, request.sliced(atOnce));
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 15000);
        QVERIFY2(client.statusLine().startsWith("HTTP/1.1 408 "), client.statusLine().constData());
        QVERIFY(!trickler.allSent());
        QVERIFY(m_commands.calls.isEmpty());
        stillServes();
    }

    // Where a request may come from: a program sends no Origin and names
    // this computer in its Host; a browser page of another site (its Origin)
    // or a DNS-rebinding page (its own name as the Host) is refused with 403
    // and a log line, without any effect. "<port>" is the server's port,
    // "<name>" this computer's host name.
    void requestSite_data() {
        QTest::addColumn<QByteArray>("head");  // before the body: the request line and its headers
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("logged");  // the refusal's log line
        const QByteArray post = "POST /?TEXT HTTP/1.1\r\n";
        QTest::newRow("cross-site POST of a browser page")
            << post + "Host: attacker.example\r\nOrigin: http://attacker.example\r\nContent-Type: text/plain\r\n"
            << QByteArray("403") << true;
        QTest::newRow("page of another site, own Host")
            << post + "Host: 127.0.0.1:<port>\r\nOrigin: http://attacker.example\r\n"
            << QByteArray("403") << true;
        QTest::newRow("DNS rebinding: another name, no Origin") << post + "Host: attacker.example:<port>\r\n"
                                                                << QByteArray("403") << true;
        QTest::newRow("name that merely starts like localhost") << post + "Host: localhost.attacker.example\r\n"
                                                                << QByteArray("403") << true;
        QTest::newRow("Origin null") << post + "Host: 127.0.0.1\r\nOrigin: null\r\n" << QByteArray("403") << true;
        QTest::newRow("Origin on another port") << post + "Host: 127.0.0.1\r\nOrigin: http://127.0.0.1:1\r\n"
                                                << QByteArray("403") << true;
        QTest::newRow("Origin of https") << post + "Host: 127.0.0.1\r\nOrigin: https://127.0.0.1:<port>\r\n"
                                         << QByteArray("403") << true;
        QTest::newRow("absolute target for another name")
            << QByteArray("POST http://attacker.example:<port>/?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\n")
            << QByteArray("403") << true;
        QTest::newRow("WebSocket from a page of another site")
            << QByteArray(
                   "GET /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://attacker.example\r\n"
                   "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n")
            << QByteArray("403") << true;
        QTest::newRow("WebSocket without Origin")
            << QByteArray(
                   "GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                   "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n")
            << QByteArray("501") << false;
        QTest::newRow("HTTP/1.1 without Host") << post << QByteArray("400") << false;
        QTest::newRow("two Hosts") << post + "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n" << QByteArray("400") << false;
        QTest::newRow("HTTP/1.0 with two Hosts")
            << QByteArray("POST /?TEXT HTTP/1.0\r\nHost: 127.0.0.1\r\nHost: 127.0.0.1\r\n") << QByteArray("400")
            << false;
        QTest::newRow("Host that is no host") << post + "Host: a b:c\r\n" << QByteArray("400") << false;
        // What programs send is served.
        QTest::newRow("no Origin, this computer's address") << post + "Host: 127.0.0.1:<port>\r\n"
                                                            << QByteArray("200") << false;
        QTest::newRow("no Origin, any address of this computer") << post + "Host: 192.168.1.20:3210\r\n"
                                                                 << QByteArray("200") << false;
        QTest::newRow("IPv6 address") << post + "Host: [::1]:<port>\r\n" << QByteArray("200") << false;
        QTest::newRow("localhost") << post + "Host: LocalHost:<port>\r\n" << QByteArray("200") << false;
        QTest::newRow("host name") << post + "Host: <name>:<port>\r\n" << QByteArray("200") << false;
        QTest::newRow("host name .local") << post + "Host: <name>.local\r\n" << QByteArray("200") << false;
        QTest::newRow("Origin of this server") << post + "Host: 127.0.0.1:<port>\r\nOrigin: http://127.0.0.1:<port>\r\n"
                                               << QByteArray("200") << false;
        QTest::newRow("HTTP/1.0 without Host") << QByteArray("POST /?TEXT HTTP/1.0\r\n") << QByteArray("200") << false;
    }
    void requestSite() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, status);
        QFETCH(bool, logged);
        QStringList warnings;
        s_warnings = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        const auto restore = qScopeGuard([previous]() {
            qInstallMessageHandler(previous);
            s_warnings = nullptr;
        });
        head.replace("<port>", QByteArray::number(port()));
        head.replace("<name>", QHostInfo::localHostName().toUtf8());
        const QByteArray body = encoded(u"<action>STOP</action>"_s);
        const QByteArray request =
            head.startsWith("GET")
                ? QByteArray(head + "\r\n")
                : QByteArray(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const auto client = exchange(port(), request);
        QVERIFY2(client->statusLine().startsWith(QByteArray("HTTP/1.1 " + status + ' ')),
                 client->statusLine().constData());
        QCOMPARE(m_commands.calls, status == "200" ? QStringList{u"pad:A_Stop"_s} : QStringList());
        const QStringList refusals = m_log.filter(u"CommandGet: Refused: "_s);
        QCOMPARE(refusals.size(), logged ? 1 : 0);
        if (logged) {
            QVERIFY2(refusals[0].endsWith(u" from 127.0.0.1"_s), qPrintable(refusals[0]));
        }
        QCOMPARE(warnings, QStringList());
        if (status != "200") {
            QTRY_VERIFY(client->closed);
            stillServes();
        }
    }

    // The site rules as a table: any IP address and this computer's names
    // in a Host; only this server's own address and port in an Origin.
    void siteRules_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<TSiteVerdict>("verdict");
        using V = TSiteVerdict;
        QTest::newRow("host: address") << QByteArray("Host") << QByteArray("10.0.0.7") << V::Allowed;
        QTest::newRow("host: address and port") << QByteArray("Host") << QByteArray("10.0.0.7:3210") << V::Allowed;
        QTest::newRow("host: IPv6") << QByteArray("Host") << QByteArray("[fe80::1]:3210") << V::Allowed;
        QTest::newRow("host: name") << QByteArray("Host") << QByteArray("MyPC") << V::Allowed;
        QTest::newRow("host: name.local") << QByteArray("Host") << QByteArray("mypc.LOCAL:80") << V::Allowed;
        QTest::newRow("host: localhost") << QByteArray("Host") << QByteArray("localhost:3210") << V::Allowed;
        QTest::newRow("host: other name") << QByteArray("Host") << QByteArray("mypc.example") << V::ForeignHost;
        QTest::newRow("host: name as prefix") << QByteArray("Host") << QByteArray("mypcx") << V::ForeignHost;
        QTest::newRow("host: address as a name")
            << QByteArray("Host") << QByteArray("10.0.0.7.attacker.example") << V::ForeignHost;
        QTest::newRow("host: empty") << QByteArray("Host") << QByteArray() << V::BadHost;
        QTest::newRow("host: bad port") << QByteArray("Host") << QByteArray("mypc:99999") << V::BadHost;
        QTest::newRow("host: two colons") << QByteArray("Host") << QByteArray("mypc:1:2") << V::BadHost;
        QTest::newRow("host: unclosed bracket") << QByteArray("Host") << QByteArray("[::1") << V::BadHost;
        QTest::newRow("origin: address and port")
            << QByteArray("Origin") << QByteArray("http://192.168.1.20:3210") << V::Allowed;
        QTest::newRow("origin: name") << QByteArray("Origin") << QByteArray("http://MYPC:3210") << V::Allowed;
        QTest::newRow("origin: scheme in capitals")
            << QByteArray("Origin") << QByteArray("HTTP://localhost:3210") << V::Allowed;
        QTest::newRow("origin: other address")
            << QByteArray("Origin") << QByteArray("http://192.168.1.21:3210") << V::ForeignOrigin;
        QTest::newRow("origin: default port")
            << QByteArray("Origin") << QByteArray("http://192.168.1.20") << V::ForeignOrigin;
        QTest::newRow("origin: other site")
            << QByteArray("Origin") << QByteArray("http://attacker.example:3210") << V::ForeignOrigin;
        QTest::newRow("origin: with a path")
            << QByteArray("Origin") << QByteArray("http://192.168.1.20:3210/") << V::ForeignOrigin;
        QTest::newRow("origin: null") << QByteArray("Origin") << QByteArray("null") << V::ForeignOrigin;
    }
    void siteRules() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(TSiteVerdict, verdict);
        const TThisServer server{QHostAddress(u"192.168.1.20"_s), 3210, u"mypc"_s};
        QCOMPARE(header == "Host" ? checkHost(value, server.hostName) : checkOrigin(value, server), verdict);
    }

    // A client that closes its side after its requests (nc -N, socat) still
    // gets every reply before the connection ends.
    void halfClosedClientGetsItsReplies_data() {
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<QList<QByteArray>>("statusLines");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("command") << volumeCommand(u"1"_s) << QList<QByteArray>{"HTTP/1.1 200 OK"}
                                 << QStringList{u"volume:1"_s};
        QTest::newRow("probe") << QByteArray("GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                               << QList<QByteArray>{"HTTP/1.1 200 Ok"} << QStringList();
        QTest::newRow("HTTP/1.0 command")
            << QByteArray("POST /?TEXT HTTP/1.0\r\nContent-Length: 21\r\n\r\n<action>STOP</action>")
            << QList<QByteArray>{"HTTP/1.1 200 OK"} << QStringList{u"pad:A_Stop"_s};
        QTest::newRow("two commands") << volumeCommand(u"1"_s) + volumeCommand(u"2"_s)
                                      << QList<QByteArray>{"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}
                                      << QStringList{u"volume:1"_s, u"volume:2"_s};
    }
    void halfClosedClientGetsItsReplies() {
        QFETCH(QByteArray, requests);
        QFETCH(QList<QByteArray>, statusLines);
        QFETCH(QStringList, calls);
        RawClient client;
        QVERIFY(client.connectTo(port()));
        client.send(requests);
        QVERIFY(client.socket.flush());
        QCOMPARE(client.socket.bytesToWrite(), 0);
        QCOMPARE(::shutdown(int(client.socket.socketDescriptor()), SHUT_WR), 0);
        QTRY_VERIFY(client.closed);
        QCOMPARE(client.statusLines(), statusLines);
        QCOMPARE(m_commands.calls, calls);
    }

    // A half-closed client whose command waits for its turn (another one is
    // being handled) gets its reply too.
    void halfClosedClientWaitingForItsTurn() {
        const QByteArray first = volumeCommand(u"1"_s);
        const QByteArray second = volumeCommand(u"2"_s);
        RawClient waiting;
        QVERIFY(waiting.connectTo(port()));
        m_commands.onVolume = [&]() {
            if (m_commands.calls.size() != 1) {
                return;
            }
            // The first command is being handled; the second comes meanwhile,
            // and its client closes its side, both seen while this one runs.
            waiting.send(second);
            QVERIFY(waiting.socket.flush());
            QCOMPARE(::shutdown(int(waiting.socket.socketDescriptor()), SHUT_WR), 0);
            QTRY_COMPARE(m_server->stats().bytesReceived, first.size() + second.size());
            QTest::qWait(50);  // time for the end of its side to arrive here too, before its turn
        };
        const auto served = exchange(port(), first);
        QCOMPARE(served->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QTRY_VERIFY(waiting.closed);
        QCOMPARE(waiting.statusLines(), QList<QByteArray>{"HTTP/1.1 200 OK"});
        QCOMPARE(m_commands.calls, (QStringList{u"volume:1"_s, u"volume:2"_s}));
    }

    // A request head up to the bound (16 KiB with its closing blank line) is
    // served; one byte more is refused.
    void headAtTheBound_data() {
        QTest::addColumn<int>("headBytes");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("exactly 16 KiB") << 16 * 1024 << QByteArray("HTTP/1.1 200 Ok");
        QTest::newRow("one byte over") << 16 * 1024 + 1 << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    }
    void headAtTheBound() {
        QFETCH(int, headBytes);
        QFETCH(QByteArray, status);
        QCOMPARE(serverLimits().maxHeaderBytes, 16 * 1024);
        const QByteArray start = "GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ";
        const QByteArray end = "\r\n\r\n";
        const QByteArray head = start + QByteArray(headBytes - start.size() - end.size(), 'a') + end;
        QCOMPARE(head.size(), headBytes);
        const auto client = exchange(port(), head);
        QCOMPARE(client->statusLine(), status);
    }

    // A client that pipelines commands and never reads the replies is no
    // longer read once its unread replies pass the bound; it is read again,
    // and every command carried out in order, once it reads.
    void clientThatNeverReadsIsNoLongerRead() {
        TServerLimits limits = m_limits;
        limits.maxReplyBacklogBytes = 2048;
        limits.readChunkBytes = 1024;
        limits.sendBufferBytes = 4096;  // with the client's small receive buffer: little room on the way
        restart(limits);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        const int receiveBuffer = 4096;
        QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer), 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        QTcpSocket client;
        QVERIFY(client.setSocketDescriptor(fd));
        client.setReadBufferSize(1);  // reads nothing: what comes stays in the kernel
        constexpr int kCount = 3000;
        QByteArray all;
        QStringList expected;
        for (int i = 0; i < kCount; ++i) {
            all += volumeCommand(QString::number(i));
            expected << u"volume:"_s + QString::number(i);
        }
        client.write(all);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->stats().backlogPauses > 0, 30000);
        // Stopped well before the end: what was read, and so what was carried
        // out, ends near the replies that fit on the way.
        QVERIFY2(m_commands.calls.size() < kCount / 4, qPrintable(QString::number(m_commands.calls.size())));
        QVERIFY(m_server->stats().bytesReceived < all.size() / 4);
        QByteArray replies;
        connect(&client, &QTcpSocket::readyRead, &client, [&]() { replies += client.readAll(); });
        client.setReadBufferSize(0);
        replies += client.readAll();
        QTRY_COMPARE_WITH_TIMEOUT(int(replies.count("HTTP/1.1 200 OK")), kCount, 60000);
        QCOMPARE(m_commands.calls, expected);
    }

    // Connections that send nothing are closed after the idle time-out.
    void idleConnectionsClose() {
        TServerLimits limits = m_limits;
        limits.idleTimeoutMs = 100;
        restart(limits);
        RawClient silent;
        QVERIFY(silent.connectTo(port()));
        QTRY_VERIFY(silent.closed);
        QTRY_COMPARE(m_server->openConnections(), 0);
    }

    // With every place taken and nothing held, the most stale connection
    // (here the one whose head started first, which is not the first one
    // opened) gives way: a new client's command is carried out.
    void staleConnectionGivesWay() {
        TServerLimits limits = m_limits;
        limits.maxConnections = 3;
        limits.headTimeoutMs = 60000;
        m_server->setClock([this]() { return m_now; });
        restart(limits);
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < 3; ++i) {
            slow.push_back(std::make_unique<RawClient>());
            QVERIFY(slow.back()->connectTo(port()));
        }
        QTRY_COMPARE(m_server->openConnections(), 3);
        // Heads start at 2000 (the second), 3000 (the first), 4000 (the third).
        qint64 received = 0;
        for (int i : {1, 0, 2}) {
            m_now += 1000;
            slow[i]->send("P");
            ++received;
            QTRY_COMPARE(m_server->stats().bytesReceived, received);
        }
        m_now += 1000;
        const auto newcomer = exchange(port(), volumeCommand(u"7"_s));
        QCOMPARE(newcomer->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(m_commands.calls, QStringList{u"volume:7"_s});
        QTRY_VERIFY(slow[1]->closed);
        QVERIFY(!slow[0]->closed);
        QVERIFY(!slow[2]->closed);
    }

    // An upload holds its bytes; a client that has just connected holds
    // none. With every place taken, the uploader holding most for longest
    // gives way, not the client that connected after it, even though the
    // uploads come faster than the least rate a body must keep.
    void uploaderGivesWayBeforeNewClient() {
        TServerLimits limits = m_limits;
        limits.maxConnections = 3;
        limits.headTimeoutMs = 60000;
        m_server->setClock([this]() { return m_now; });
        restart(limits);
        // 64 KiB within a second: four seconds ahead of the least rate.
        const QByteArray upload =
            "POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" + QByteArray(65536, 'x');
        std::vector<std::unique_ptr<RawClient>> uploaders;
        for (int i = 0; i < 2; ++i) {
            m_now += 1000;
            uploaders.push_back(std::make_unique<RawClient>());
            QVERIFY(uploaders.back()->connectTo(port()));
            uploaders.back()->send(upload);
            QTRY_COMPARE(m_server->stats().bytesReceived, (i + 1) * upload.size());
        }
        m_now += 1000;
        RawClient quiet;  // connected, its request still to come
        QVERIFY(quiet.connectTo(port()));
        QTRY_COMPARE(m_server->openConnections(), 3);
        m_now += 1000;
        const auto newcomer = exchange(port(), volumeCommand(u"1"_s));
        QCOMPARE(newcomer->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QTRY_VERIFY(uploaders[0]->closed);
        QVERIFY(!uploaders[1]->closed);
        QVERIFY(!quiet.closed);
        quiet.send(volumeCommand(u"2"_s));
        QVERIFY(quiet.waitReply());
        QCOMPARE(m_commands.calls, (QStringList{u"volume:1"_s, u"volume:2"_s}));
    }

    // What all connections hold for their requests stays within its bound:
    // beyond it, the one holding most for longest gives way (here the oldest
    // uploads, one after another), and a short command of a new client is
    // carried out.
    void heldBytesStayWithinTheirBound() {
        TServerLimits limits = m_limits;
        limits.maxHeldRequestBytes = 36 * 1024;
        limits.readChunkBytes = 1024;
        limits.headTimeoutMs = 60000;
        m_server->setClock([this]() { return m_now; });
        restart(limits);
        const QByteArray upload = "POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" +
                                  QByteArray(8192, 'x');  // held twice: about 16.6 KiB
        std::vector<std::unique_ptr<RawClient>> uploaders;
        for (int i = 0; i < 8; ++i) {
            m_now += 1000;
            uploaders.push_back(std::make_unique<RawClient>());
            QVERIFY(uploaders.back()->connectTo(port()));
            uploaders.back()->send(upload);
            QTRY_COMPARE(m_server->stats().bytesReceived, (i + 1) * upload.size());
        }
        for (int i = 0; i < 6; ++i) {
            QTRY_VERIFY2(uploaders[i]->closed, qPrintable(QString::number(i)));
        }
        QVERIFY(!uploaders[6]->closed);
        QVERIFY(!uploaders[7]->closed);
        // At most one read of a connection beyond the bound, held twice.
        const TServerStats stats = m_server->stats();
        QVERIFY2(stats.mostHeldBytes <= limits.maxHeldRequestBytes + 4 * limits.readChunkBytes + 2 * 100,
                 qPrintable(QString::number(stats.mostHeldBytes)));
        QCOMPARE(stats.gaveWayToHoldLess, 6);
        m_now += 1000;
        const auto newcomer = exchange(port(), volumeCommand(u"7"_s));
        QCOMPARE(newcomer->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(m_commands.calls, QStringList{u"volume:7"_s});
    }

    // A connection whose request is being served does not give way: a new
    // one meanwhile gets 503 at once; a freed place serves again.
    void servedConnectionKeepsItsPlace() {
        TServerLimits limits = m_limits;
        limits.maxConnections = 1;
        restart(limits);
        std::unique_ptr<RawClient> turnedAway;
        m_commands.onVolume = [&]() {
            turnedAway = exchange(port(), "GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        };
        const auto served = exchange(port(), volumeCommand(u"1"_s));
        QCOMPARE(served->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(turnedAway);
        QVERIFY2(turnedAway->statusLine().startsWith("HTTP/1.1 503 "), turnedAway->statusLine().constData());
        m_commands.onVolume = {};
        served->socket.abort();
        QTRY_COMPARE(m_server->openConnections(), 0);
        stillServes();
    }

    // A connection whose command waits for its turn (another command is
    // being handled) keeps its place too, and its command is carried out and
    // answered after the other one.
    void waitingConnectionKeepsItsPlace() {
        TServerLimits limits = m_limits;
        limits.maxConnections = 2;
        restart(limits);
        const QByteArray first = volumeCommand(u"1"_s);
        const QByteArray second = volumeCommand(u"2"_s);
        RawClient waiting;
        QVERIFY(waiting.connectTo(port()));
        std::unique_ptr<RawClient> turnedAway;
        m_commands.onVolume = [&]() {
            if (m_commands.calls.size() != 1) {
                return;
            }
            // The first command is being handled; the second arrives meanwhile.
            waiting.send(second);
            QTRY_COMPARE(m_server->stats().bytesReceived, first.size() + second.size());
            turnedAway = exchange(port(), "GET /?CHROME HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        };
        const auto served = exchange(port(), first);
        QCOMPARE(served->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(turnedAway);
        QVERIFY2(turnedAway->statusLine().startsWith("HTTP/1.1 503 "), turnedAway->statusLine().constData());
        QVERIFY(waiting.waitReply());
        QCOMPARE(waiting.statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(m_commands.calls, (QStringList{u"volume:1"_s, u"volume:2"_s}));
    }

    // A long value is carried out whole but logged cut to the log's bound.
    void longValueIsLoggedCut() {
        const QString value(100000, u'9');
        const auto client = exchange(port(), volumeCommand(value));
        QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(m_commands.calls, QStringList{u"volume:"_s + value});
        QCOMPARE(m_log.size(), 1);
        QCOMPARE(m_log[0], u"CommandGet: Received: action [VOLUME] VALUE ["_s + QString(1024 - 45, u'9') +
                               u"... (100047 characters)"_s);
    }

    // A port in use cannot be taken; the server says why.
    void portInUse() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        TCommandServer second(m_commands);
        QVERIFY(!second.start(u"127.0.0.1"_s, holder.serverPort()));
        QVERIFY(!second.errorString().isEmpty());
        QVERIFY(!second.isListening());
    }

    // The server's status messages go to the log in one form.
    void statusMessage() {
        m_server->IdHTTPServerStatus(u"Too many open files"_s);
        QCOMPARE(m_log, QStringList{u"Status: [Too many open files]"_s});
    }

    // The action table as data: every row names an action of the window.
    void actionTable() {
        int count = 0;
        const TServerActionRow* rows = serverActionTable(&count);
        QCOMPARE(count, 10);
        QStringList seen;
        for (int i = 0; i < count; ++i) {
            seen << QString::fromLatin1(rows[i].action) + u'/' + QString::fromLatin1(rows[i].actionName);
        }
        QCOMPARE(seen, (QStringList{u"PLAY/"_s, u"PLAY/A_Play"_s, u"VOLUME-DOWN/A_V_Down"_s, u"VOLUME-UP/A_V_Up"_s,
                                    u"VOLUME/"_s, u"RECORD/A_Record"_s, u"STOP/A_Stop"_s, u"PAUSE/A_Pause"_s,
                                    u"REW/A_Rew"_s, u"FWD/A_Fwd"_s}));
    }
};

QTEST_GUILESS_MAIN(TestCommandServer)
#include "tst_command_server.moc"
