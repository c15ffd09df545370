#pragma once

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>
#include <thread>

// The discovery probes' network work, on a worker thread of its own: for
// each probe a non-blocking connection watched by epoll, the request
// written once it stands, the answer read as it arrives, bounded as every
// answer is and ended by its deadline. The owner's thread sees no socket;
// it gets finished probes in batches through its event loop, and each
// batch is handled in slices, so that thousands of probes ending together
// do not stall it. Qt's event loop looks at every socket it watches on
// each turn, so thousands of sockets on the owner's thread would.
class TProbeEngine final : public QObject {
    Q_OBJECT

public:
    struct Request {
        quint64 id = 0;  // any value but the largest; unique among the probes in flight
        quint32 ipv4 = 0;
        quint16 port = 0;
        QByteArray bytes;  // the whole request
        int timeoutMs = 0;
        qint64 maxHeadBytes = 0;
        qint64 maxBodyBytes = 0;
    };
    struct Result {
        quint64 id = 0;
        bool success = false;  // a complete answer with a status from 200 to 299
        QByteArray body;       // its body, on success only
    };
    using Sink = std::function<void(const Result&)>;

    // `sink` gets every probe's end once, on this object's thread, never
    // from within submit().
    explicit TProbeEngine(Sink sink, QObject* parent = nullptr);
    ~TProbeEngine() override;

    // Starts a probe; probes start in the order submitted. The deadline
    // runs from here.
    void submit(Request request);
    // Ends every probe at once, without a report; ends not yet handed over
    // are dropped. The worker closes the probes' connections and ends on its
    // own, so that stopping thousands of probes does not hold this thread;
    // the next submit(), join() or the destructor waits for it. The next
    // submit() starts a worker afresh.
    void stop();
    // Stops, and returns once the worker has closed every connection and
    // ended.
    void join();

    // A worker thread runs, a stopped one included (tests).
    bool isRunning() const { return m_worker.joinable() || m_stopping.joinable(); }
    // Connections the worker holds open now (tests, benchmarks).
    int openConnections() const;

    // The request a probe sends: GET `target` with the headers every request
    // of this program carries, the connection closed after the answer.
    static QByteArray requestFor(const QByteArray& hostHeader, const QByteArray& target);

    // What the owner's thread and the worker share (in the source file).
    struct Shared;

private:
    void startWorker();
    void reapStopped();
    void deliver();
    void postDelivery();

    Sink m_sink;
    std::thread m_worker;
    Shared* m_shared = nullptr;  // lives with the worker; the owner's side is guarded by its mutex
    // A stopped worker still closing its connections, and what it shares.
    std::thread m_stopping;
    Shared* m_stoppingShared = nullptr;
    // Ends taken from the worker, handed to the sink a slice at a time.
    std::deque<Result> m_ready;
    bool m_delivering = false;
    bool m_deliveryPosted = false;  // a slice of m_ready is due on the event loop
    quint64 m_generation = 0;       // counts stops: a delivery of an earlier worker is dropped
};
