#pragma once

#include "probe_engine.h"
#include "scan_range.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// One probe of an address: which port, which path, which answer handler.
struct TProbeTarget {
    QString address;  // dotted IPv4
    quint16 port = 80;
    QString path;
    int route = 0;  // TReplyRoute: 1 Dune HD, 2 Zidoo, 3 Zappiti
    // The address as a player entry carries it: port 80 is left out.
    QString host() const { return port == 80 ? address : address + u':' + QString::number(port); }
};

// The four probes of an address, in the order they are started.
QList<TProbeTarget> probesOf(const QString& address);

// One range to scan, and what its caller does when the range comes up.
struct TScanJob {
    QStringList begin;  // four octet texts each
    QStringList end;
    std::function<void()> before;  // may be empty
};

// The discovery scan, driven by the event loop: walks its ranges in order,
// address by address, and starts each address's four probes as soon as the
// bound on probes in flight leaves room for them. Addresses are made one at
// a time, so a range of millions takes no memory; the walk gives the event
// loop its turn every millisecond. The probes' connections live on the
// probe engine's own thread (TProbeEngine); their ends come back in
// batches, and answers are handed on as they come.
//
// The scan never waits inside an event loop, but what it calls may pump one
// (a caller's step, an answer's handler),
// and then anything can happen meanwhile: a probe ends, the window closes, a
// new scan starts. So the walk is one turn at a time, never nested, and every
// call out of it comes after the walk's own state is set for what follows;
// when the call returns, the turn goes on only if the scan is still the same
// one (see callOut()).
class TPlayerScan : public QObject {
    Q_OBJECT

public:
    explicit TPlayerScan(QObject* parent = nullptr);
    ~TPlayerScan() override;

    // Starts a scan of `jobs`, in order. `afterLoops` runs once the probes of
    // every address have been started. A running scan must be stopped first.
    void start(QList<TScanJob> jobs, std::function<void()> afterLoops);
    // Ends the scan at once: no further probe is started, the ones in flight
    // are dropped, nothing more is delivered and `afterLoops` does not run.
    void stop();
    // The walk is still going or probes are in flight.
    bool isActive() const { return m_active; }

    // The bound on probes in flight; the scan lowers it to what the
    // process's limit of open files allows.
    int maxInFlight() const { return m_maxInFlight; }
    int probesInFlight() const { return static_cast<int>(m_inFlight.size()); }
    int peakInFlight() const { return m_peakInFlight; }
    // Probes started since the scan object was made.
    quint64 probesStarted() const { return m_nextId; }

Q_SIGNALS:
    // A probe's answer with a success status; `host` is "http://" + address.
    void answered(int route, const QString& host, const QString& text);
    // The walk is over and the last probe has ended.
    void idle();

protected:
    // Starts the probe `id`; its end is reported with probeEnded(). Tests
    // and benchmarks put a stand-in sender here.
    virtual void startProbe(quint64 id, const TProbeTarget& target);
    // Drops every probe in flight without a report.
    virtual void abortProbes();
    void probeEnded(quint64 id, bool success, const QString& text);

private:
    void schedule();
    void walk();
    void walkTurn();
    // The calls out of the walk; each false when the scan was stopped or
    // started afresh while it ran, and the turn must end at once.
    bool beginJob(const TScanJob& job);
    bool endJob();
    bool get_APort(const QString& address);
    template <typename Call>
    bool callOut(Call&& call);

    QTimer m_turn;  // the walk's next turn on the event loop
    QList<TScanJob> m_jobs;
    std::function<void()> m_afterLoops;
    TAddressCursor m_cursor;
    bool m_inJob = false;
    bool m_active = false;
    bool m_walking = false;     // a turn of the walk runs
    bool m_turnWanted = false;  // something asked for a turn while one ran
    quint64 m_run = 0;          // counts starts and stops
    bool m_loopsDone = false;
    int m_maxInFlight = 0;
    int m_peakInFlight = 0;
    quint64 m_nextId = 0;
    QHash<quint64, TProbeTarget> m_inFlight;
    // The real sender; idle (no thread) while a stand-in replaces it.
    TProbeEngine m_engine;
};
