// The built-in server on 127.0.0.1 under two attacks:
//  1. Pipelining: 4 connections each write N requests at once and then read
//     the N replies. Every reply and every command's effect once, in order;
//     the server's (main thread's) CPU time for N = 3,000 and N = 6,000
//     (three runs each, the least counts), and
//     what the guards looked at. Then the real window under the same attack
//     (rounds of 4 x 3,000 CHROME probes, one after another) while P is
//     pressed every 100 ms: key press to the request line at an emulated
//     Dune HD player.
//  2. Trickling: 300 clients each send a request head one byte every 2 s and
//     connect again when they are cut off, while a well-behaved client sends
//     a command every half second: how long until each is carried out.
// Clients run on threads of their own; the server runs on the main thread's
// event loop, as in the program.

#include "bench_application.h"
#include "bench_clock.h"
#include "bench_settings.h"
#include "blocking_client.h"
#include "command_server.h"
#include "counting_commands.h"
#include "file_limit.h"
#include "main_control.h"
#include "percentile.h"
#include "play_requests.h"
#include "player_emulator.h"
#include "server_limits.h"
#include "threaded_emulator.h"
#include "win_restorer.h"

#include <QApplication>
#include <QEventLoop>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kConnections = 4;
constexpr int kTricklers = 300;
constexpr int kTrickleSeconds = 40;
constexpr int kPressesUnderAttack = 150;
constexpr int kPipelineRounds = 3;

double mainThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop until `done` holds, sleeping while nothing happens (so
// that waiting costs the main thread no CPU); false after `ms`.
template <typename Done>
bool waitIdle(Done done, int ms) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&]() {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start();
    if (!done()) {
        loop.exec();
    }
    return done();
}

// Writes `count` requests made by `request` at once on one connection, then
// reads until that many replies are in; returns the number of "200" replies.
template <typename Request>
int pipelined(quint16 port, int count, Request request) {
    QTcpSocket socket;
    if (!connectBlocking(socket, port)) {
        return 0;
    }
    QByteArray all;
    for (int i = 0; i < count; ++i) {
        all += request(i);
    }
    socket.write(all);
    QByteArray received;
    int replies = 0;
    int ok = 0;
    while (replies < count && socket.waitForReadyRead(30000)) {
        received += socket.readAll();
        replies += takeReplies(&received, &ok);
    }
    return ok;
}

struct TPipelineRun {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    int answered = 0;
    int effects = 0;
    int outOfOrder = 0;
    TServerStats stats;
};

// Pipelined requests on 4 connections, the server alone: CPU per request and order of the replies.
bool pipelineRun(int perConnection, TPipelineRun* run) {
    CountingCommands commands;
    TCommandServer server(commands);
    if (!server.start(u"127.0.0.1"_s, 0)) {
        std::fprintf(stderr, "bench_server_attack: cannot listen: %s\n", qPrintable(server.errorString()));
        return false;
    }
    const quint16 port = server.serverPort();
    std::atomic<int> answered = 0;
    std::atomic<int> finished = 0;
    std::vector<std::thread> clients;
    const double cpu0 = mainThreadCpuSeconds();
    const qint64 wall0 = steadyNs();
    for (int c = 0; c < kConnections; ++c) {
        clients.emplace_back([&, c]() {
            answered += pipelined(port, perConnection, [c](int i) {
                return textRequest(u"<action>VOLUME</action><VALUE>"_s + QString::number(c) + u':' +
                                   QString::number(i) + u"</VALUE>"_s);
            });
            ++finished;
        });
    }
    waitIdle([&]() { return finished.load() == kConnections; }, 600000);
    run->cpuSeconds = mainThreadCpuSeconds() - cpu0;
    run->wallSeconds = double(steadyNs() - wall0) / 1e9;
    for (std::thread& client : clients) {
        client.join();
    }
    run->answered = answered;
    run->effects = int(commands.values.size());
    std::vector<int> next(kConnections, 0);
    for (const QString& value : commands.values) {
        const int c = value.section(u':', 0, 0).toInt();
        if (c < 0 || c >= kConnections || value.section(u':', 1, 1).toInt() != next[c]) {
            ++run->outOfOrder;
        } else {
            ++next[c];
        }
    }
    run->stats = server.stats();
    return true;
}

// The window under the same pipelining: key presses while 4 connections pipeline probes.
bool keyPressesUnderPipelining(int perConnection) {
    QInputDevice::primaryKeyboard();  // made here, on the main thread, before the presses use it
    ThreadedEmulator emulated(emulator::Family::Dune);
    emulator::PlayerEmulator* player = &emulated.player();
    if (!emulated.isListening()) {
        std::fprintf(stderr, "bench_server_attack: the emulator cannot listen\n");
        return false;
    }
    QTemporaryDir dir;
    const QString entry = u"Dune Bench ["_s + player->hostAndPort() + u']';
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s), entry + u'|', entry);
    std::vector<double> latencyMs;
    int answered = 0;
    int sentRounds = 0;
    {
        TF_Main_Control window;
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window) ||
            !waitIdle([&]() { return window.commandServer()->isListening(); }, 30000)) {
            std::fprintf(stderr, "bench_server_attack: the window or its server did not come up\n");
            return false;
        }
        // Each press its own burst: the pad button comes up 1 ms after it.
        window.findChild<QTimer*>(u"T_KeyPressOff"_s)->setInterval(1);
        const quint16 port = window.commandServer()->serverPort();
        std::atomic<int> ok = 0;
        std::atomic<int> rounds = 0;
        std::atomic<bool> pressing = true;
        std::vector<std::thread> attackers;
        for (int c = 0; c < kConnections; ++c) {
            attackers.emplace_back([&]() {
                while (pressing) {
                    ok += pipelined(port, perConnection, [](int) { return kProbe; });
                    ++rounds;
                }
            });
        }
        // The presses come from another thread, as input does, and wait in
        // the event queue with everything else.
        std::thread presser([&]() {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the attack is under way
            for (int press = 0; press < kPressesUnderAttack; ++press) {
                const int before = playRequests(*player);
                const qint64 t0 = steadyNs();
                QCoreApplication::postEvent(&window,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, u"p"_s));
                QCoreApplication::postEvent(&window,
                                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, u"p"_s));
                const qint64 until = t0 + 30'000'000'000;
                while (playRequests(*player) <= before && steadyNs() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                latencyMs.push_back(double(lastPlayArrival(*player) - t0) / 1e6);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            pressing = false;
        });
        waitIdle([&]() { return !pressing.load(); }, 600000);
        presser.join();
        // The last round of each attacker ends.
        std::atomic<bool> joined = false;
        std::thread joiner([&]() {
            for (std::thread& attacker : attackers) {
                attacker.join();
            }
            joined = true;
        });
        waitIdle([&]() { return joined.load(); }, 600000);
        joiner.join();
        answered = ok;
        sentRounds = rounds;
        window.close();
    }
    WinRestorer.reset();
    std::printf(
        "   the window, rounds of %d x %d pipelined CHROME probes: %d rounds, %d of %d answered;"
        " %zu key presses meanwhile\n",
        kConnections, perConnection, sentRounds / kConnections, answered, sentRounds * perConnection, latencyMs.size());
    std::printf("   key press P -> request line at the player: median %.1f ms   p99 %.1f ms   max %.1f ms\n",
                percentile(latencyMs, 0.5), percentile(latencyMs, 0.99), percentile(latencyMs, 1.0));
    return true;
}

bool pipeliningPart() {
    std::printf("1. Pipelining: %d connections each write N TEXT commands at once, 127.0.0.1\n", kConnections);
    // Each size three times, taking turns, so that the machine's other load
    // weighs on both alike; the least CPU of each counts.
    double leastCpu[2] = {1e9, 1e9};
    for (int round = 0; round < kPipelineRounds; ++round) {
        for (int size = 0; size < 2; ++size) {
            const int n = 3000 * (size + 1);
            TPipelineRun run;
            if (!pipelineRun(n, &run)) {
                return false;
            }
            leastCpu[size] = std::min(leastCpu[size], run.cpuSeconds);
            std::printf(
                "   N = %d: answered %d of %d, effects %d, out of order %d; main thread CPU %.2f s (%.2f s wall);"
                " bytes looked at per byte received %.2f; most requests waiting on one connection %d\n",
                n, run.answered, kConnections * n, run.effects, run.outOfOrder, run.cpuSeconds, run.wallSeconds,
                double(run.stats.bytesExamined) / double(std::max<qint64>(1, run.stats.bytesReceived)),
                run.stats.mostWaiting);
        }
    }
    std::printf("   twice the requests cost %.2f times the CPU (least of %d runs each: %.2f s and %.2f s)\n",
                leastCpu[1] / leastCpu[0], kPipelineRounds, leastCpu[0], leastCpu[1]);
    return keyPressesUnderPipelining(3000);
}

// A trickling client: a raw socket that sends the next byte of its head
// every 2 s, and connects again when the server cuts it off.
struct TTrickler {
    int fd = -1;
    qsizetype sent = 0;
    qint64 nextNs = 0;
};

int connectRaw(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Hundreds of trickling clients: a well-behaved client still gets its command carried out.
bool tricklingPart() {
    platform::raiseOpenFileLimit(4096);
    CountingCommands commands;
    TCommandServer server(commands);
    if (!server.start(u"127.0.0.1"_s, 0)) {
        return false;
    }
    const quint16 port = server.serverPort();
    const QByteArray head =
        "POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/text\r\n"
        "Content-Length: 30\r\n\r\n";
    std::atomic<bool> stop = false;
    std::atomic<int> cutOff = 0;
    std::thread trickling([&]() {
        std::vector<TTrickler> tricklers(kTricklers);
        const qint64 start = steadyNs();
        for (int i = 0; i < kTricklers; ++i) {
            tricklers[i].nextNs = start + qint64(i) * 2'000'000'000 / kTricklers;  // spread over 2 s
        }
        while (!stop) {
            const qint64 now = steadyNs();
            for (TTrickler& t : tricklers) {
                char answer[256];
                if (t.fd >= 0 && ::recv(t.fd, answer, sizeof answer, MSG_DONTWAIT) >= 0) {
                    ::close(t.fd);  // answered (408) or closed: it comes back
                    t.fd = -1;
                    ++cutOff;
                }
                if (now < t.nextNs) {
                    continue;
                }
                if (t.fd < 0) {
                    t.fd = connectRaw(port);
                    t.sent = 0;
                }
                if (t.fd >= 0 && t.sent < head.size() &&
                    ::send(t.fd, head.constData() + t.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                    ++t.sent;
                }
                t.nextNs = now + 2'000'000'000;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (TTrickler& t : tricklers) {
            if (t.fd >= 0) {
                ::close(t.fd);
            }
        }
    });
    std::vector<double> carriedOutMs;
    std::atomic<int> failed = 0;
    std::atomic<bool> done = false;
    std::thread wellBehaved([&]() {
        std::this_thread::sleep_for(std::chrono::seconds(5));  // all places taken first
        const qint64 end = steadyNs() + qint64(kTrickleSeconds - 5) * 1'000'000'000;
        for (int i = 0; steadyNs() < end; ++i) {
            const qint64 t0 = steadyNs();
            QTcpSocket socket;
            if (connectBlocking(socket, port) &&
                blockingExchange(socket, textRequest(u"<action>VOLUME</action><VALUE>good:"_s + QString::number(i) +
                                                     u"</VALUE>"_s))) {
                carriedOutMs.push_back(double(steadyNs() - t0) / 1e6);
            } else {
                ++failed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        done = true;
    });
    int mostOpen = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch,
                     [&]() { mostOpen = std::max(mostOpen, server.openConnections()); });
    watch.start(100);
    waitIdle([&]() { return done.load(); }, (kTrickleSeconds + 60) * 1000);
    stop = true;
    wellBehaved.join();
    trickling.join();
    int effects = 0;
    for (const QString& value : commands.values) {
        effects += value.startsWith(u"good:"_s) ? 1 : 0;
    }
    std::printf(
        "2. %d clients trickling a head (a byte every 2 s, back when cut off) for %d s; at most %d of %d"
        " places open; trickling connections cut off: %d\n",
        kTricklers, kTrickleSeconds, mostOpen, serverLimits().maxConnections, cutOff.load());
    std::printf("   a well-behaved client meanwhile: %zu commands carried out and answered, %d failed, %d effects\n",
                carriedOutMs.size(), failed.load(), effects);
    std::printf("   from connect to the answer: median %.1f ms   p99 %.1f ms   max %.1f ms (bound 11 s)\n",
                percentile(carriedOutMs, 0.5), percentile(carriedOutMs, 0.99), percentile(carriedOutMs, 1.0));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    serveOnLoopback();
    const bool ok = pipeliningPart() && tricklingPart();
    return ok ? 0 : 1;
}
