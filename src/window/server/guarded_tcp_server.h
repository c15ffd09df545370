#pragma once

#include "server_limits.h"

#include <QHostAddress>
#include <QList>
#include <QTcpServer>

#include <functional>

class TRequestGuard;

// What the guards of a server have seen, for tests and benchmarks.
struct TServerStats {
    qint64 bytesReceived = 0;  // bytes that arrived on all connections
    qint64 bytesExamined = 0;  // bytes the guards copied or looked at, counted each time
    int mostWaiting = 0;       // most requests that waited on one connection at once
    qint64 mostHeldBytes = 0;  // most memory held for requests not yet served, all connections together
    int gaveWayToHoldLess = 0;  // connections closed because all together held too much
    int backlogPauses = 0;      // times a connection was no longer read because its replies were not read
};

// Milliseconds of a monotonic clock.
using TServerClock = std::function<qint64()>;
qint64 steadyNowMs();

// A TCP server that bounds the number of open connections and puts a request
// guard on each connection it hands out. When all places are taken, a
// connection that serves nothing gives way to the new one: the one that holds
// most bytes for longest, or, among those that hold none, the most stale;
// when every connection is being served, the new one is answered 503 and
// closed. What all connections hold for their requests is bounded the same
// way: beyond the bound, who holds most for longest gives way.
class TGuardedTcpServer final : public QTcpServer {
    Q_OBJECT

public:
    explicit TGuardedTcpServer(const TServerLimits& limits, TServerClock clock = steadyNowMs,
                               QObject* parent = nullptr);
    int openConnections() const { return int(m_guards.size()); }
    const TServerStats& stats() const { return m_stats; }
    qint64 nowMs() const { return m_clock(); }

    // Called by the guards.
    void forget(TRequestGuard* guard);
    void noteBytes(qint64 received, qint64 examined);
    void noteWaiting(int waiting);
    void noteBacklogged() { ++m_stats.backlogPauses; }
    void noteRefusedSite(const QByteArray& detail, const QHostAddress& peer) { Q_EMIT refusedSite(detail, peer); }
    // `guard` now holds `after` bytes instead of `before`; false when it had
    // to give way itself to keep all within the bound.
    bool holdBytes(TRequestGuard* guard, qint64 before, qint64 after);

Q_SIGNALS:
    // A request from a web page of another site, or for another host's name, was refused.
    void refusedSite(const QByteArray& detail, const QHostAddress& peer);

protected:
    void incomingConnection(qintptr handle) override;

private:
    // The connection that gives way first (see the class), or null.
    TRequestGuard* firstToGiveWay(bool holdingOnly) const;

    TServerLimits m_limits;
    TServerClock m_clock;
    QList<TRequestGuard*> m_guards;
    qint64 m_heldBytes = 0;
    TServerStats m_stats;
};
