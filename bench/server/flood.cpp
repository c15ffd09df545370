// The built-in server on 127.0.0.1 under an upload flood: 400 connections
// each post a 1 MiB body at 20 KiB/s (1 KiB every 50 ms) and connect again
// when cut off, for 30 s, while a well-behaved client posts a short command
// every 100 ms on a connection of its own. It prints the resident memory
// before the flood and at its peak, and how many of the well-behaved
// client's commands were answered and carried out.
//
//   bench_server_flood [--seconds N] [--uploaders N] [--kib-per-second N]
//
// The uploaders are raw non-blocking sockets on one thread that all send
// from one shared buffer, so that they add next to nothing to the memory
// measured; the server runs on the main thread's event loop, as in the
// program.

#include "bench_application.h"
#include "bench_clock.h"
#include "blocking_client.h"
#include "command_server.h"
#include "counting_commands.h"
#include "file_limit.h"
#include "resident_memory.h"
#include "server_limits.h"

#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kBodyBytes = 1 << 20;
constexpr qint64 kPieceBytes = 1024;
constexpr int kLegitEveryMs = 100;

struct TOptions {
    int seconds = 30;
    int uploaders = 400;
    int kibPerSecond = 20;
};

TOptions readOptions(const QStringList& args) {
    TOptions options;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const int value = std::max(1, args[i + 1].toInt());
        if (args[i] == u"--seconds"_s) {
            options.seconds = std::min(value, 600);
        } else if (args[i] == u"--uploaders"_s) {
            options.uploaders = std::min(value, 2000);
        } else if (args[i] == u"--kib-per-second"_s) {
            options.kibPerSecond = std::min(value, 10240);
        }
    }
    return options;
}

long peakResidentKb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.simplified().split(' ').value(1).toLong();
        }
    }
    return -1;
}

int connectRaw(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Non-blocking from the start: with the server's backlog full, a
    // connect would otherwise hold the whole flood (and its end) up.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One uploading connection: where it stands in its request, and when it
// sends its next piece.
struct TUploader {
    int fd = -1;
    qint64 sent = 0;
    qint64 nextNs = 0;
};

struct TFloodCounts {
    std::atomic<int> connects = 0;
    std::atomic<int> cutOff = 0;
    std::atomic<qint64> bytesSent = 0;
};

void flood(quint16 port, const TOptions& options, const std::atomic<bool>& stop, TFloodCounts* counts) {
    const QByteArray head =
        "POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/text\r\n"
        "Content-Length: " +
        QByteArray::number(kBodyBytes) + "\r\n\r\n";
    const QByteArray body(kPieceBytes, 'x');
    const qint64 everyNs = 1'000'000'000LL * kPieceBytes / (qint64(options.kibPerSecond) * 1024);
    std::vector<TUploader> uploaders(options.uploaders);
    const qint64 start = steadyNs();
    for (int i = 0; i < options.uploaders; ++i) {
        uploaders[i].nextNs = start + qint64(i) * 1'000'000'000LL / options.uploaders;  // spread over 1 s
    }
    while (!stop) {
        const qint64 now = steadyNs();
        for (TUploader& u : uploaders) {
            if (u.fd >= 0) {
                char answer[512];
                const ssize_t got = ::recv(u.fd, answer, sizeof answer, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) {
                    ::close(u.fd);  // cut off: it comes back
                    u.fd = -1;
                    ++counts->cutOff;
                }
            }
            if (now < u.nextNs) {
                continue;
            }
            u.nextNs = now + everyNs;
            if (u.fd < 0) {
                u.fd = connectRaw(port);
                u.sent = 0;
                if (u.fd < 0) {
                    continue;
                }
                ++counts->connects;
            }
            // The head with the first piece, then a piece at a time; a whole
            // request is followed by the next one.
            const qint64 total = head.size() + kBodyBytes;
            const qint64 at = u.sent % total;
            const char* data = at < head.size() ? head.constData() + at : body.constData();
            const qint64 size = at < head.size() ? head.size() - at : std::min(kPieceBytes, total - at);
            const ssize_t written = ::send(u.fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0) {
                u.sent += written;
                counts->bytesSent += written;
            } else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) {
                ::close(u.fd);
                u.fd = -1;
                ++counts->cutOff;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (TUploader& u : uploaders) {
        if (u.fd >= 0) {
            ::close(u.fd);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    serveOnLoopback();
    const TOptions options = readOptions(QCoreApplication::arguments());
    platform::raiseOpenFileLimit(2 * options.uploaders + 256);

    CountingCommands commands;
    TCommandServer server(commands);
    if (!server.start(u"127.0.0.1"_s, 0)) {
        std::fprintf(stderr, "bench_server_flood: cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const quint16 port = server.serverPort();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    const long before = residentKb();
    long peak = before;

    std::atomic<bool> stop = false;
    TFloodCounts counts;
    std::thread flooding(flood, port, options, std::cref(stop), &counts);
    std::atomic<int> sent = 0;
    std::atomic<int> answered = 0;
    std::atomic<bool> done = false;
    std::vector<double> latencyMs;
    std::thread wellBehaved([&]() {
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the flood under way
        const qint64 end = steadyNs() + qint64(options.seconds - 2) * 1'000'000'000LL;
        for (int i = 0; steadyNs() < end; ++i) {
            const qint64 t0 = steadyNs();
            ++sent;
            QTcpSocket socket;
            if (connectBlocking(socket, port) &&
                blockingExchange(socket, textRequest(u"<action>VOLUME</action><VALUE>legit:"_s + QString::number(i) +
                                                     u"</VALUE>"_s))) {
                ++answered;
                latencyMs.push_back(double(steadyNs() - t0) / 1e6);
            }
            socket.abort();
            std::this_thread::sleep_for(std::chrono::milliseconds(kLegitEveryMs));
        }
        done = true;
    });

    int mostOpen = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &sample, [&]() {
        peak = std::max(peak, residentKb());
        mostOpen = std::max(mostOpen, server.openConnections());
    });
    sample.start(50);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&]() {
        if (done) {
            loop.quit();
        }
    });
    check.start(20);
    QTimer::singleShot((options.seconds + 60) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    stop = true;
    wellBehaved.join();
    flooding.join();
    sample.stop();

    int carriedOut = 0;
    for (const QString& value : commands.values) {
        carriedOut += value.startsWith(u"legit:"_s) ? 1 : 0;
    }
    std::sort(latencyMs.begin(), latencyMs.end());
    const auto at = [&](double q) {
        return latencyMs.empty() ? 0.0
                                 : latencyMs[std::min(latencyMs.size() - 1, size_t(q * double(latencyMs.size())))];
    };
    const TServerStats stats = server.stats();
    const TServerLimits& limits = serverLimits();
    std::printf("Upload flood, 127.0.0.1, %d s: %d connections each posting a %lld KiB body at %d KiB/s\n",
                options.seconds, options.uploaders, kBodyBytes / 1024, options.kibPerSecond);
    std::printf("   bounds: %d connections, %lld MiB held for requests\n", limits.maxConnections,
                limits.maxHeldRequestBytes / (1024 * 1024));
    std::printf("   flood: %.1f MiB sent, %d connects, %d cut off; at most %d connections open\n",
                double(counts.bytesSent) / (1024.0 * 1024.0), counts.connects.load(), counts.cutOff.load(), mostOpen);
    std::printf("   held for requests: at most %.1f MiB; connections that gave way to hold less: %d\n",
                double(stats.mostHeldBytes) / (1024.0 * 1024.0), stats.gaveWayToHoldLess);
    std::printf("   resident memory: %.1f MB before, peak %.1f MB (sampled every 50 ms; VmHWM %.1f MB)\n",
                double(before) / 1024.0, double(peak) / 1024.0, double(peakResidentKb()) / 1024.0);
    std::printf("   well-behaved client: %d of %d commands answered (%.1f %%), %d carried out\n", answered.load(),
                sent.load(), sent > 0 ? 100.0 * answered / sent : 0.0, carriedOut);
    std::printf("   from connect to the answer: median %.1f ms   p99 %.1f ms   max %.1f ms\n", at(0.5), at(0.99),
                at(1.0));
    return 0;
}
