// The built-in server on 127.0.0.1:
//  1. 10,000 requests (CHROME probes and TEXT commands mixed) from 64
//     concurrent keep-alive connections: every reply, every command's effect
//     once and in order, throughput, p50/p99 latency, resident memory before
//     and after.
//  2. "PLAY" without a path through the server against a press of P on the
//     pad, each to the request line at an emulated Dune HD player.
//  3. 200 connections that send nothing against a normal request's latency.
// Clients run on threads of their own with blocking sockets; the server runs
// on the main thread's event loop, as in the program.

#include "bench_application.h"
#include "bench_clock.h"
#include "bench_settings.h"
#include "blocking_client.h"
#include "command_server.h"
#include "counting_commands.h"
#include "event_loop.h"
#include "main_control.h"
#include "main_settings.h"
#include "network_host.h"
#include "pad_button.h"
#include "percentile.h"
#include "play_requests.h"
#include "player_emulator.h"
#include "server_commands.h"
#include "server_limits.h"
#include "settings.h"
#include "threaded_emulator.h"
#include "transport.h"
#include "url_codec.h"
#include "win_restorer.h"

#include <QApplication>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The requests are split across the connections in loadRun: 10,000 over 64 gives 156 each, with
// the remaining 16 going one apiece to connections 0 to 15.
constexpr int kRequests = 10000;
constexpr int kConnections = 64;
// roadRun runs 10 more rounds than this and drops the first 10, so only kRoadRounds samples per
// road count.
constexpr int kRoadRounds = 200;
constexpr int kSilent = 200;
constexpr int kProbes = 100;

// The second field of /proc/self/statm is the resident page count, which is turned into MiB
// through the page size. For example, 5,000 pages of 4,096 bytes gives about 19.5 MB. It returns 0
// if the file cannot be read.
double residentMb() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return double(fields.value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Many keep-alive connections at once: every reply and every command's
// effect, throughput, latency and memory.
bool loadRun() {
    CountingCommands commands;
    TCommandServer server(commands);
    if (!server.start(u"127.0.0.1"_s, 0)) {
        std::fprintf(stderr, "bench_server: cannot listen: %s\n", qPrintable(server.errorString()));
        return false;
    }
    const quint16 port = server.serverPort();

    // Each client thread writes only to its own slot here and in textsSent, so no lock is needed.
    // The main thread reads them only after every thread is joined.
    std::vector<std::vector<double>> latencies(kConnections);
    std::atomic<int> failures = 0;
    std::vector<int> textsSent(kConnections, 0);
    // `total` requests from kConnections keep-alive connections at once;
    // `record` keeps their latencies.
    auto runClients = [&](int total, bool record) {
        std::atomic<int> finished = 0;
        std::vector<std::thread> clients;
        for (int c = 0; c < kConnections; ++c) {
            // This spreads the remainder over the first connections. With total 256 every share is
            // 4; with 10,000 the shares are 157 for c < 16 and 156 otherwise.
            const int share = total / kConnections + (c < total % kConnections ? 1 : 0);
            clients.emplace_back([&, c, share]() {
                QTcpSocket socket;
                if (!connectBlocking(socket, port)) {
                    // Failures during the warm-up are not counted. A connection that cannot
                    // connect counts its whole share as failed.
                    failures += record ? share : 0;
                } else {
                    for (int i = 0; i < share; ++i) {
                        // Only the recorded run sends TEXT commands, on every even request. The
                        // warm-up sends probes alone, so commands.values holds nothing but the
                        // recorded run's "c:n" values when the order check reads it.
                        const bool text = record && i % 2 == 0;
                        const QByteArray request =
                            text ? textRequest(u"<action>VOLUME</action><VALUE>"_s + QString::number(c) + u':' +
                                               QString::number(textsSent[c]) + u"</VALUE>"_s)
                                 : kProbe;
                        const qint64 t0 = steadyNs();
                        if (!blockingExchange(socket, request)) {
                            failures += record ? 1 : 0;
                            continue;
                        }
                        if (record) {
                            // Latency is kept in microseconds and covers only answered exchanges.
                            latencies[c].push_back(double(steadyNs() - t0) / 1000.0);
                            textsSent[c] += text ? 1 : 0;
                        }
                    }
                }
                socket.disconnectFromHost();
                ++finished;
                wakeMainThread();
            });
        }
        // waitFor keeps the main thread's event loop running, and the server needs that loop to
        // answer. Joining straight away would block the loop while clients still wait for replies.
        waitFor([&]() { return finished.load() == kConnections; }, 600000);
        for (std::thread& client : clients) {
            client.join();
        }
        // Once the server has seen every connection close, the deferred deletes are flushed. This
        // frees the connection objects before memory is measured.
        waitFor([&]() { return server.openConnections() == 0; }, 5000);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    // A warm-up with as many client threads, so that the memory count starts
    // with the code paged in and the threads' allocator pools made.
    runClients(4 * kConnections, false);
    // Freed heap is handed back to the system before each reading, so the difference reflects what
    // stays allocated rather than what the allocator keeps cached.
    malloc_trim(0);
    const double rssBefore = residentMb();
    const qint64 start = steadyNs();
    runClients(kRequests, true);
    const double seconds = double(steadyNs() - start) / 1e9;
    malloc_trim(0);
    const double rssAfter = residentMb();

    // Each command's effect once, and in each connection's order.
    std::vector<int> next(kConnections, 0);
    int outOfOrder = 0;
    for (const QString& value : commands.values) {
        const int c = value.section(u':', 0, 0).toInt();
        const int seq = value.section(u':', 1, 1).toInt();
        if (c < 0 || c >= kConnections || seq != next[c]) {
            ++outOfOrder;
        } else {
            ++next[c];
        }
    }
    int texts = 0;
    std::vector<double> all;
    for (int c = 0; c < kConnections; ++c) {
        texts += textsSent[c];
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
    }
    std::printf("1. %d requests (CHROME and TEXT mixed) from %d connections, 127.0.0.1\n", kRequests, kConnections);
    std::printf("   answered: %zu of %d, failed: %d\n", all.size(), kRequests, failures.load());
    std::printf("   command effects: %zu for %d commands, out of order or repeated: %d\n", commands.values.size(),
                texts, outOfOrder);
    // Throughput divides the answered requests by the recorded run's wall time.
    std::printf("   throughput: %.0f requests/s (%.2f s)\n", double(all.size()) / seconds, seconds);
    std::printf("   latency: p50 %.1f us   p99 %.1f us   max %.1f us\n", percentile(all, 0.5), percentile(all, 0.99),
                percentile(all, 1.0));
    std::printf("   resident memory (freed pages returned first): %.1f MB before, %.1f MB after (%+.2f MB)\n",
                rssBefore, rssAfter, rssAfter - rssBefore);
    return true;
}

// "PLAY" through the server against a press of P on the pad, each to the
// request line at the emulated player.
bool roadRun() {
    ThreadedEmulator emulated(emulator::Family::Dune);
    emulator::PlayerEmulator* player = &emulated.player();
    if (!emulated.isListening()) {
        std::fprintf(stderr, "bench_server: the emulator cannot listen\n");
        return false;
    }
    QTemporaryDir dir;
    const QString entry = u"Dune Bench ["_s + player->hostAndPort() + u']';
    useThrowAwaySettings(dir.filePath(u"qarn.ini"_s), entry + u'|', entry);

    std::vector<double> serverUs;
    std::vector<double> keyUs;
    {
        TF_Main_Control window;
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window) ||
            !waitFor([&]() { return window.commandServer()->isListening(); }, 30000)) {
            std::fprintf(stderr, "bench_server: the window or its server did not come up\n");
            return false;
        }
        // A 1 ms release keeps settle from waiting long for the pad button to come up after each
        // press.
        window.findChild<QTimer*>(u"T_KeyPressOff"_s)->setInterval(1);
        auto* play = window.findChild<PadButton*>(u"scB_Play"_s);
        const quint16 port = window.commandServer()->serverPort();
        const QByteArray request = textRequest(u"<action>PLAY</action>"_s);

        // Each measurement starts only once no request is pending and the button is up, so one
        // round's traffic never overlaps the next.
        auto settle = [&]() {
            return waitFor([&]() { return pendingRequestCount() == 0 && !play->isHeldDown(); }, 30000);
        };
        for (int round = 0; round < kRoadRounds + 10; ++round) {
            // Through the server: from the client's write to the request line.
            int before = playRequests(*player);
            // These are written on the client thread and read on the main thread, hence atomic.
            std::atomic<qint64> sentAt = 0;
            std::atomic<bool> replied = false;
            std::thread client([&]() {
                QTcpSocket socket;
                if (connectBlocking(socket, port)) {
                    // The clock starts after the connect, so connection setup is not part of the
                    // server road's time.
                    sentAt = steadyNs();
                    blockingExchange(socket, request);
                }
                replied = true;
                wakeMainThread();
            });
            // Arrival and reply are awaited separately. Joining only after the reply keeps the
            // event loop running while the client still needs the server.
            const bool arrived = waitFor([&]() { return playRequests(*player) > before; }, 10000);
            waitFor([&]() { return replied.load(); }, 30000);
            client.join();
            if (!arrived) {
                std::fprintf(stderr, "bench_server: a PLAY command never reached the player\n");
                return false;
            }
            if (round >= 10) {
                // The sample is the span from the client's write to the emulator's arrival time of
                // the newest request line, in microseconds.
                serverUs.push_back(double(lastPlayArrival(*player) - sentAt) / 1000.0);
            }
            settle();

            // A key press on the pad.
            before = playRequests(*player);
            const qint64 t0 = steadyNs();
            // keyClick is delivered from the main thread before it returns, and t0 is taken just
            // before it.
            QTest::keyClick(&window, Qt::Key_P);
            if (!waitFor([&]() { return playRequests(*player) > before; }, 10000)) {
                std::fprintf(stderr, "bench_server: a key press never reached the player\n");
                return false;
            }
            if (round >= 10) {
                keyUs.push_back(double(lastPlayArrival(*player) - t0) / 1000.0);
            }
            settle();
        }
        window.close();
    }
    WinRestorer.reset();
    const double server = percentile(serverUs, 0.5);
    const double key = percentile(keyUs, 0.5);
    std::printf("2. Play to the emulated Dune HD player's request line, %d rounds each, 127.0.0.1\n", kRoadRounds);
    std::printf("   server \"PLAY\" without path (POST written -> request line): median %7.1f us\n", server);
    std::printf("   key press P on the pad (key event -> request line):          median %7.1f us\n", key);
    // A positive figure means the server road is slower than the key press.
    std::printf("   the server road costs %+.1f us more\n", server - key);
    return true;
}

// Connections that send nothing against a normal request's latency.
bool slowClientsRun() {
    CountingCommands commands;
    TCommandServer server(commands);
    if (!server.start(u"127.0.0.1"_s, 0)) {
        return false;
    }
    const quint16 port = server.serverPort();
    // Each probe goes on a fresh connection, and only the exchange is timed. A probe whose connect
    // fails is skipped, so a run can hold fewer than kProbes samples.
    auto measure = [&](std::vector<double>* out) {
        std::atomic<bool> done = false;
        std::thread client([&]() {
            for (int i = 0; i < kProbes; ++i) {
                QTcpSocket socket;
                if (!connectBlocking(socket, port)) {
                    continue;
                }
                const qint64 t0 = steadyNs();
                if (blockingExchange(socket, kProbe)) {
                    out->push_back(double(steadyNs() - t0) / 1000.0);
                }
            }
            done = true;
            wakeMainThread();
        });
        waitFor([&]() { return done.load(); }, 60000);
        client.join();
    };
    std::vector<double> quiet;
    measure(&quiet);

    std::atomic<int> opened = 0;
    std::promise<void> release;
    // The silent sockets are made, held and destroyed on their own thread. They stay open until
    // the promise is set and the lambda returns.
    std::thread silentOwner([&, released = release.get_future()]() {
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        for (int i = 0; i < kSilent; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            if (connectBlocking(*socket, port)) {
                ++opened;
            }
            silent.push_back(std::move(socket));
        }
        wakeMainThread();
        released.wait();
    });
    // Measuring waits until the server itself counts all silent connections as open, up to 20 s.
    waitFor([&]() { return opened.load() == kSilent && server.openConnections() >= kSilent; }, 20000);
    std::vector<double> crowded;
    measure(&crowded);
    // The server's count is read while the silent connections are still held.
    const int open = server.openConnections();
    release.set_value();
    silentOwner.join();

    std::printf("3. A normal request (CHROME) with and without %d silent connections, %d requests each\n", kSilent,
                kProbes);
    std::printf("   silent connections open at the server: %d\n", open);
    std::printf("   alone:          median %7.1f us   max %7.1f us\n", percentile(quiet, 0.5), percentile(quiet, 1.0));
    std::printf("   beside silent:  median %7.1f us   max %7.1f us\n", percentile(crowded, 0.5),
                percentile(crowded, 1.0));
    // The added delay compares medians and then maxima of the two runs.
    std::printf("   delay added: median %+.1f us, worst %+.1f us (bound 10 ms)\n",
                percentile(crowded, 0.5) - percentile(quiet, 0.5), percentile(crowded, 1.0) - percentile(quiet, 1.0));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    serveOnLoopback();

    // The parts run in order, and a failing part stops those after it; the process then exits with
    // 1.
    const bool ok = loadRun() && roadRun() && slowClientsRun();
    return ok ? 0 : 1;
}
