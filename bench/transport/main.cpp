// Latency from Send to the moment the player emulator has the request line,
// for key commands one at a time and with 32 given at a time (Send passes
// them to the player one after another, in order), against the same
// requests written by hand on a bare QTcpSocket. The emulator runs on a
// thread of its own on 127.0.0.1; the clients run on the main thread.

#include "answer_handler.h"
#include "bench_clock.h"
#include "command_dispatch.h"
#include "player_emulator.h"
#include "resident_memory.h"
#include "settings.h"
#include "threaded_emulator.h"
#include "transport.h"

#include <QCoreApplication>
#include <QHash>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Requests per run; the ids 0 to 1999 fit the four hex digits keyword writes and figures() reads
// back.
constexpr int kRequests = 2000;
// The most requests outstanding in a parallel run; finished() keeps that many going by launching
// one per completion.
constexpr int kInFlight = 32;

// A raw infrared code per request, so that every request line is unique.
QString keyword(int id) { return QString::asprintf("%04XBF00", id); }

// The action handed to Send; its help keyword is set to the request's key text before each call.
class KeyAction final : public ISendingAction {
public:
    QString key;
    QString helpKeyword() const override { return key; }
};

// Counts the answers that reach the window's handler.
class Counter final : public IAnswerHandler {
public:
    // Set by main to call Bench::finished, so each answer to a Send ends one request; LoadMemo is
    // the only override that does anything.
    std::function<void()> onAnswer;
    void LoadMemo(const QString&, const QString&, const QString&) override { onAnswer(); }
    void DuneStatus(const QString&, const QString&) override {}
    void ZidooStatus(const QString&, const QString&) override {}
    void ZippitiStatus(const QString&, const QString&) override {}
};

struct Figures {
    double medianUs = 0;
    double p99Us = 0;
};

class Bench {
public:
    // Puts the global Settings' player type at 0 before any Send, and builds the entry naming the
    // target from the emulator's host and port.
    explicit Bench(emulator::PlayerEmulator& player) : m_player(player) {
        Settings.n_TypePlayer = 0;
        m_entry = u"Dune Bench ["_s + player.hostAndPort() + u']';
    }

    // `start(id)` begins request `id`; `finished()` must be called when it ends.
    Figures run(int inFlight, const std::function<void(int)>& start) {
        // Emptying the emulator's recordings lets figures() see only this run's requests; the send
        // times are zeroed for every id.
        m_player.clearRequests();
        m_sentAt.assign(kRequests, 0);
        m_next = 0;
        m_done = 0;
        m_start = start;
        // Seeds up to inFlight requests; each completion then starts the next, so no more than
        // inFlight are outstanding until all are done.
        for (int i = 0; i < inFlight && m_next < kRequests; ++i) {
            launch();
        }
        // Waits on the count of finished requests, not on a time limit.
        while (m_done < kRequests) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return figures();
    }

    void finished() {
        ++m_done;
        if (m_next < kRequests) {
            launch();
        }
    }

    void send(int id) {
        m_action.key = keyword(id);
        // Only the time inside the Send call is summed here, for insideSendUs; the latency itself
        // runs from launch() to the emulator's receipt.
        const qint64 t0 = steadyNs();
        Send(&m_action, cmIrCode, {}, smThreaded, m_entry, {m_counter, nullptr});
        m_insideSendNs += steadyNs() - t0;
    }

    // The hand-written client: one socket per request, the request written once connected and the
    // answer read and dropped; it ends when the player closes the connection, as "Connection:
    // close" asks.
    void bare(int id) {
        auto* socket = new QTcpSocket;
        const QByteArray request = "GET /cgi-bin/do?cmd=ir_code&ir_code=" + keyword(id).toLatin1() +
                                   " HTTP/1.1\r\nHost: " + m_player.hostAndPort().toLatin1() +
                                   "\r\nConnection: close\r\n\r\n";
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, request]() { socket->write(request); });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket]() { socket->readAll(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket]() {
            // deleteLater rather than delete, since the socket is still emitting this signal.
            socket->deleteLater();
            finished();
        });
        socket->connectToHost(QHostAddress::LocalHost, m_player.port());
    }

    Counter& counter() { return *m_counter; }
    // Main-thread time spent inside Send, per call, since the last call of this.
    double insideSendUs(int calls) { return double(std::exchange(m_insideSendNs, 0)) / 1000.0 / calls; }

private:
    void launch() {
        const int id = m_next++;
        // Stamped before start is called, so the latency includes the time the start function
        // itself takes.
        m_sentAt[id] = steadyNs();
        m_start(id);
    }

    Figures figures() const {
        std::vector<double> latencies;
        for (const emulator::RecordedRequest& request : m_player.requests()) {
            const qsizetype at = request.requestLine.indexOf("ir_code=");
            // Reads the four hex digits after "ir_code=" back into the id; e.g. id 255 was sent as
            // "00FFBF00", and "00FF" parses back to 255.
            const int id = request.requestLine.mid(at + 8, 4).toInt(nullptr, 16);
            latencies.push_back(double(request.receivedNs - m_sentAt[id]) / 1000.0);
        }
        std::sort(latencies.begin(), latencies.end());
        if (latencies.empty()) {
            return {};
        }
        // The median is the upper middle element, and the p99 index is size*99/100 clamped to the
        // last; 2000 latencies give indices 1000 and 1980.
        return {latencies[latencies.size() / 2],
                latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)]};
    }

    emulator::PlayerEmulator& m_player;
    std::shared_ptr<Counter> m_counter = std::make_shared<Counter>();
    KeyAction m_action;
    QString m_entry;
    std::vector<qint64> m_sentAt;
    std::function<void(int)> m_start;
    int m_next = 0;
    int m_done = 0;
    qint64 m_insideSendNs = 0;
};

void print(const char* name, const Figures& f) {
    std::printf("  %-30s median %8.1f us   p99 %8.1f us\n", name, f.medianUs, f.p99Us);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long startKb = residentKb();

    ThreadedEmulator emulated(emulator::Family::Dune);
    emulator::PlayerEmulator* player = &emulated.player();
    if (!emulated.isListening()) {
        std::fprintf(stderr, "bench_transport: the emulator cannot listen: %s\n", qPrintable(player->errorString()));
        return 1;
    }

    Bench bench(*player);
    // Send's answers reach the bench only through the counter, so this link is what lets a Send
    // run finish.
    bench.counter().onAnswer = [&bench]() { bench.finished(); };
    const auto ours = [&bench](int id) { bench.send(id); };
    const auto bare = [&bench](int id) { bench.bare(id); };

    // A warm-up round of each, not counted.
    bench.run(kInFlight, ours);
    bench.run(kInFlight, bare);
    const long warmKb = residentKb();

    // Discards the Send time gathered in the warm-ups, so the next reading covers only the
    // sequential run.
    bench.insideSendUs(1);
    const Figures oursSequential = bench.run(1, ours);
    // Divided by kRequests, the number of Send calls in that sequential run.
    const double insideSendUs = bench.insideSendUs(kRequests);
    const Figures bareSequential = bench.run(1, bare);
    const Figures oursParallel = bench.run(kInFlight, ours);
    const Figures bareParallel = bench.run(kInFlight, bare);

    std::printf("Send -> request line at the emulator, %d key commands per run, 127.0.0.1\n", kRequests);
    std::printf("sequential (one at a time):\n");
    print("Send", oursSequential);
    print("bare QTcpSocket", bareSequential);
    std::printf("  ratio to the bare client:      median %.2fx   p99 %.2fx\n",
                oursSequential.medianUs / bareSequential.medianUs, oursSequential.p99Us / bareSequential.p99Us);
    std::printf("  main-thread time inside Send:  %.1f us per call\n", insideSendUs);
    std::printf("%d given at a time (the bare client: in flight at once):\n", kInFlight);
    print("Send (to the player in turn)", oursParallel);
    print("bare QTcpSocket", bareParallel);
    std::printf("  ratio to the bare client:      median %.2fx   p99 %.2fx\n",
                oursParallel.medianUs / bareParallel.medianUs, oursParallel.p99Us / bareParallel.p99Us);

    // Memory over further rounds of Send alone: it should level off, not climb.
    std::printf("resident memory: start %ld kB, after warm-up %ld kB, after the runs above %ld kB\n", startKb, warmKb,
                residentKb());
    std::printf("  after each further %d Send requests (half sequential, half %d in flight):", 2 * kRequests,
                kInFlight);
    // Each round makes 4000 Send requests before printing the resident size; the flush shows each
    // figure as soon as its round ends.
    for (int round = 0; round < 6; ++round) {
        bench.run(kInFlight, ours);
        bench.run(1, ours);
        std::printf(" %ld", residentKb());
        std::fflush(stdout);
    }
    std::printf(" kB\n");
    return 0;
}
