/*
 * Runs the scan's TCP probes on one worker thread driven by epoll, and hands their ends back to
 * the owner's thread. submit() queues requests in the shared state under its mutex and wakes the
 * worker through an eventfd; the worker opens nonblocking sockets, writes each request, feeds the
 * answer to THttpAnswerReader and ends probes on answer, error or deadline. Ended probes gather in
 * Shared::outgoing, and one queued call per batch makes deliver() pass them to the sink in slices
 * of about a millisecond. stop() tells the worker to quit and bumps a generation counter so that
 * deliveries still queued from the old worker are ignored; the worker is joined later, by
 * reapStopped().
 */
#include "probe_engine.h"

#include "http_answer_reader.h"
#include "http_exchange.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// What is read from a connection at a time, and at most a few of those per
// wake-up, so that one peer sending without end cannot starve the others.
constexpr qint64 kReadPiece = 16 * 1024;
// With 16 KiB pieces a connection gets at most 64 KiB read per wake-up; epoll is level-triggered
// here (no EPOLLET), so data left unread is reported again on the next wait.
constexpr int kPiecesPerWake = 4;
constexpr int kEventsPerWait = 512;
// The eventfd is registered under this value in data.u64, where probes carry their ids, so the
// loop can tell the wake-up apart from a probe.
constexpr quint64 kWakeId = ~quint64(0);
// How often the queue is looked at when the system gave no descriptor to
// wait on.
constexpr int kBlindWaitMs = 10;
// How long one slice of handing over ends may hold the owner's event loop.
constexpr qint64 kSliceNs = 1'000'000;

// A steady clock, so deadlines do not move when the wall clock is changed.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// One Shared per worker: a stopping worker keeps its own while a new one starts with another. The
// atomic `open` counts open connections and is read from the owner's thread by openConnections().
struct TProbeEngine::Shared {
    struct Queued {
        Request request;
        qint64 deadlineNs;
    };
    std::mutex mutex;
    std::vector<Queued> incoming;  // guarded by mutex
    std::vector<Result> outgoing;  // guarded by mutex
    bool quit = false;             // guarded by mutex
    // One queued call covers every batch handed over until deliver() takes the outgoing list and
    // clears this flag.
    bool posted = false;           // a delivery is on its way; guarded by mutex
    int wakeFd = -1;
    std::atomic<int> open{0};

    void wake() const {
        if (wakeFd < 0) {
            return;
        }
        // The eventfd adds the value to its counter; a failed write leaves the counter nonzero, so
        // the descriptor stays readable and no wake-up is lost.
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

namespace {

// The worker's side: the probes it holds and the loop that drives them.
class Worker {
public:
    Worker(TProbeEngine::Shared& shared, std::function<void()> post) : m_shared(shared), m_post(std::move(post)) {}

    void run() {
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.u64 = kWakeId;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_shared.wakeFd, &wake);
        std::vector<epoll_event> events(kEventsPerWait);
        std::vector<TProbeEngine::Shared::Queued> taken;
        for (;;) {
            const int ready = epoll_wait(m_epoll, events.data(), kEventsPerWait, waitMs());
            // On EINTR the loop simply goes round again; a negative `ready` makes the event loop
            // below run zero times.
            if (ready < 0 && errno != EINTR) {
                // No epoll (out of descriptors): every probe fails at its
                // start, and the queue is looked at now and then.
                std::this_thread::sleep_for(std::chrono::milliseconds(kBlindWaitMs));
            }
            for (int i = 0; i < ready; ++i) {
                if (events[i].data.u64 == kWakeId) {
                    // Read before the queue is taken, so no wake-up is lost.
                    quint64 count = 0;
                    [[maybe_unused]] const ssize_t n = ::read(m_shared.wakeFd, &count, sizeof count);
                } else {
                    onEvent(events[i].data.u64, events[i].events);
                }
            }
            {
                const std::lock_guard lock(m_shared.mutex);
                if (m_shared.quit) {
                    break;
                }
                // The whole queue is taken at once with the lock held only for the swap; sockets
                // are opened outside the lock.
                taken.swap(m_shared.incoming);
            }
            for (TProbeEngine::Shared::Queued& queued : taken) {
                start(queued);
            }
            taken.clear();
            // Starts, expiries and answers of this round are all handed over together, including
            // probes that failed at once in start().
            expire();
            handOver();
        }
        // Once quit is seen, connections still open are closed without a report, and ends not yet
        // handed over are dropped.
        for (auto& [id, probe] : m_probes) {
            ::close(probe->fd);
        }
        m_probes.clear();
        m_shared.open = 0;
        ::close(m_epoll);
    }

private:
    struct Probe {
        Probe(quint64 probeId, int socket, qint64 deadline, QByteArray bytes, qint64 maxHead, qint64 maxBody)
            : id(probeId), fd(socket), deadlineNs(deadline), request(std::move(bytes)), reader(maxHead, maxBody) {}
        quint64 id;
        int fd;
        qint64 deadlineNs;
        QByteArray request;
        qint64 written = 0;
        bool connected = false;
        THttpAnswerReader reader;
    };

    // Example: the earliest deadline is 2.5 ms away, so (2'500'000 + 999'999) / 1'000'000 gives 3
    // ms; rounding up keeps the wait from returning just before the deadline and spinning. Without
    // an eventfd the result is capped at 10 ms.
    int waitMs() const {
        // Without a wake-up descriptor nothing says that probes are queued.
        const int most = m_shared.wakeFd < 0 ? kBlindWaitMs : -1;
        if (m_deadlines.empty()) {
            return most;
        }
        const qint64 left = m_deadlines.begin()->first - nowNs();
        const int wait = left <= 0 ? 0 : int((left + 999'999) / 1'000'000);
        return most < 0 ? wait : std::min(wait, most);
    }

    void start(TProbeEngine::Shared::Queued& queued) {
        const TProbeEngine::Request& request = queued.request;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            m_ended.push_back({request.id, false, {}});
            return;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(request.port);
        to.sin_addr.s_addr = htonl(request.ipv4);
        // A nonblocking connect normally returns EINPROGRESS; an immediate success also goes on,
        // and any other error ends the probe as failed.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            ::close(fd);  // refused at once
            m_ended.push_back({request.id, false, {}});
            return;
        }
        epoll_event event{};
        // EPOLLOUT reports the end of the connect; SO_ERROR then tells success from failure.
        event.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
        event.data.u64 = request.id;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            m_ended.push_back({request.id, false, {}});
            return;
        }
        // The request bytes are moved out of the queued entry, which is why start() takes it by
        // non-const reference.
        m_probes.emplace(request.id,
                         std::make_unique<Probe>(request.id, fd, queued.deadlineNs, std::move(queued.request.bytes),
                                                 request.maxHeadBytes, request.maxBodyBytes));
        // Ordered by deadline, with the id keeping equal deadlines apart, so begin() is always the
        // earliest.
        m_deadlines.emplace(queued.deadlineNs, request.id);
        ++m_shared.open;
    }

    void onEvent(quint64 id, quint32 events) {
        const auto it = m_probes.find(id);
        if (it == m_probes.end()) {
            return;
        }
        Probe& probe = *it->second;
        if (!probe.connected) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(probe.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                end(probe, false);
                return;
            }
            // No error yet and not writable: the connect is still in progress.
            if ((events & EPOLLOUT) == 0) {
                return;
            }
            probe.connected = true;
        }
        // A false return means end() has already destroyed the probe, so nothing below may touch
        // it.
        if (probe.written < probe.request.size() && (events & EPOLLOUT) != 0 && !writeRequest(probe)) {
            return;
        }
        if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
            readAnswer(probe);
        }
    }

    // False when the probe has ended.
    bool writeRequest(Probe& probe) {
        const ssize_t sent = ::send(probe.fd, probe.request.constData() + probe.written,
                                    size_t(probe.request.size() - probe.written), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                return true;
            }
            end(probe, false);
            return false;
        }
        probe.written += sent;
        // Once the whole request is sent, interest drops EPOLLOUT; with level triggering a
        // writable socket would otherwise wake the loop continuously.
        if (probe.written == probe.request.size()) {
            probe.request = QByteArray();
            probe.written = 0;
            epoll_event event{};
            event.events = EPOLLIN | EPOLLRDHUP;
            event.data.u64 = probe.id;
            epoll_ctl(m_epoll, EPOLL_CTL_MOD, probe.fd, &event);
        }
        return true;
    }

    void readAnswer(Probe& probe) {
        for (int piece = 0; piece < kPiecesPerWake; ++piece) {
            const ssize_t got = ::recv(probe.fd, m_buffer, sizeof m_buffer, 0);
            if (got > 0) {
                const THttpAnswerReader::State state = probe.reader.feed(QByteArrayView(m_buffer, got));
                if (state != THttpAnswerReader::State::NeedMore) {
                    end(probe, state == THttpAnswerReader::State::Complete);
                    return;
                }
            } else if (got == 0) {
                // The peer closed: the reader decides whether what came so far is a complete
                // answer.
                end(probe, probe.reader.closed() == THttpAnswerReader::State::Complete);
                return;
            } else {
                // EAGAIN, EWOULDBLOCK and EINTR leave the probe open for the next event; any other
                // error fails it.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    end(probe, false);
                }
                return;
            }
        }
    }

    // end() removes the earliest deadline entry, and an entry whose probe is gone is dropped
    // directly, so the loop advances on every pass.
    void expire() {
        const qint64 now = nowNs();
        while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
            const quint64 id = m_deadlines.begin()->second;
            const auto it = m_probes.find(id);
            if (it == m_probes.end()) {
                m_deadlines.erase(m_deadlines.begin());
            } else {
                end(*it->second, false);
            }
        }
    }

    // The probe's connection closes now; its end waits to be handed over.
    void end(Probe& probe, bool success) {
        // The id is copied first because erasing the map entry at the end destroys `probe`.
        const quint64 id = probe.id;
        ::close(probe.fd);  // also leaves the epoll set
        --m_shared.open;
        // Only a successful probe carries its body; failures reach the sink with an empty one.
        m_ended.push_back({id, success, success ? probe.reader.body() : QByteArray()});
        m_deadlines.erase({probe.deadlineNs, id});
        m_probes.erase(id);  // `probe` goes here
    }

    void handOver() {
        if (m_ended.empty()) {
            return;
        }
        bool post = false;
        {
            const std::lock_guard lock(m_shared.mutex);
            // When the outgoing list is empty a swap moves the batch without copying; otherwise
            // the results are appended after those not yet taken.
            if (m_shared.outgoing.empty()) {
                m_shared.outgoing.swap(m_ended);
            } else {
                std::move(m_ended.begin(), m_ended.end(), std::back_inserter(m_shared.outgoing));
            }
            // The owner is posted to only when no delivery is already announced.
            post = !std::exchange(m_shared.posted, true);
        }
        m_ended.clear();
        if (post) {
            m_post();
        }
    }

    TProbeEngine::Shared& m_shared;
    std::function<void()> m_post;
    int m_epoll = -1;
    std::unordered_map<quint64, std::unique_ptr<Probe>> m_probes;
    std::set<std::pair<qint64, quint64>> m_deadlines;  // deadline, id
    std::vector<TProbeEngine::Result> m_ended;
    char m_buffer[kReadPiece];
};

}  // namespace

TProbeEngine::TProbeEngine(Sink sink, QObject* parent) : QObject(parent), m_sink(std::move(sink)) {}

TProbeEngine::~TProbeEngine() { join(); }

QByteArray TProbeEngine::requestFor(const QByteArray& hostHeader, const QByteArray& target) {
    return clientRequest("GET", hostHeader, target);
}

// The worker is started lazily on the first request after construction or after stop().
void TProbeEngine::submit(Request request) {
    if (!m_worker.joinable()) {
        startWorker();
    }
    // The deadline counts from submission, so time spent in the queue is part of the timeout; with
    // timeoutMs 2000 it is now + 2'000'000'000 ns.
    const qint64 deadline = nowNs() + qint64(request.timeoutMs) * 1'000'000;
    bool wake = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        // A nonempty queue means a wake-up is already pending, and the worker reads it before it
        // takes the queue.
        wake = m_shared->incoming.empty();
        m_shared->incoming.push_back({std::move(request), deadline});
    }
    if (wake) {
        m_shared->wake();
    }
}

void TProbeEngine::startWorker() {
    reapStopped();
    m_shared = new Shared;
    // If eventfd fails, wakeFd stays negative and the worker falls back to looking at the queue
    // every 10 ms.
    m_shared->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const quint64 generation = m_generation;
    Shared& shared = *m_shared;
    // The generation is captured so that a post from this worker, arriving after a later stop(),
    // finds it changed and delivers nothing.
    m_worker = std::thread([this, &shared, generation]() {
        // The engine outlives its worker: its destructor joins it first.
        Worker worker(shared, [this, generation]() {
            QMetaObject::invokeMethod(
                this,
                [this, generation]() {
                    if (generation == m_generation) {
                        deliver();
                    }
                },
                Qt::QueuedConnection);
        });
        worker.run();
    });
    // Named from here, so that it bears its name from the first submit() on.
    pthread_setname_np(m_worker.native_handle(), "qarn-probes");
}

// stop() does not wait for the current worker: it first joins the one stopped before, if any, and
// then parks this one in its place.
void TProbeEngine::stop() {
    if (m_worker.joinable()) {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->quit = true;
        }
        m_shared->wake();
        // At most one worker closes its connections at a time.
        reapStopped();
        m_stopping = std::move(m_worker);
        m_stoppingShared = std::exchange(m_shared, nullptr);
    }
    // Bumped even without a worker, so deliveries already queued on the event loop are ignored;
    // results collected but not yet passed on are dropped.
    ++m_generation;
    m_ready.clear();
    m_deliveryPosted = false;
}

void TProbeEngine::join() {
    stop();
    reapStopped();
}

// The shared state is deleted only after the join, since the worker refers to it until its loop
// ends.
void TProbeEngine::reapStopped() {
    if (m_stopping.joinable()) {
        m_stopping.join();
        if (m_stoppingShared->wakeFd >= 0) {
            ::close(m_stoppingShared->wakeFd);
        }
        delete std::exchange(m_stoppingShared, nullptr);
    }
}

// Zero while no worker runs.
int TProbeEngine::openConnections() const { return m_shared != nullptr ? m_shared->open.load() : 0; }

// At most one queued delivery call is outstanding; the call clears the flag before it delivers.
void TProbeEngine::postDelivery() {
    if (std::exchange(m_deliveryPosted, true)) {
        return;
    }
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation]() {
            if (generation == m_generation) {
                m_deliveryPosted = false;
                deliver();
            }
        },
        Qt::QueuedConnection);
}

void TProbeEngine::deliver() {
    if (m_delivering) {
        // The sink pumps the event loop: the running slice goes on, and
        // whatever is left after it gets a slice of its own.
        postDelivery();
        return;
    }
    if (m_shared != nullptr) {
        const std::lock_guard lock(m_shared->mutex);
        std::move(m_shared->outgoing.begin(), m_shared->outgoing.end(), std::back_inserter(m_ready));
        m_shared->outgoing.clear();
        // Cleared with the lock held, so the worker's next batch posts a new delivery.
        m_shared->posted = false;
    }
    // A stop() called from within the sink bumps the generation, which ends this slice at once.
    const quint64 generation = m_generation;
    m_delivering = true;
    QElapsedTimer slice;
    slice.start();
    // The first result is always passed on; later ones only while the slice is under 1 ms, and the
    // rest goes to a posted call.
    while (!m_ready.empty() && slice.nsecsElapsed() < kSliceNs) {
        const Result result = std::move(m_ready.front());
        m_ready.pop_front();
        m_sink(result);
        if (generation != m_generation) {
            break;  // stopped from within the sink
        }
    }
    m_delivering = false;
    if (!m_ready.empty()) {
        postDelivery();
    }
}
