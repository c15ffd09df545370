#pragma once

#include "server_limits.h"

#include <QList>
#include <QTcpServer>

class TRequestGuard;

// What the guards of a server have seen, for tests and benchmarks.
struct TServerStats {
    qint64 bytesReceived = 0;  // bytes that arrived on all connections
    qint64 bytesExamined = 0;  // bytes the guards copied or looked at, counted each time
    int mostWaiting = 0;       // most requests that waited on one connection at once
};

// A TCP server that bounds the number of open connections and puts a request
// guard on each connection it hands out. When all places are taken, the most
// stale connection that serves nothing gives way to the new one; when every
// connection is being served, the new one is answered 503 and closed.
class TGuardedTcpServer final : public QTcpServer {
    Q_OBJECT

public:
    explicit TGuardedTcpServer(const TServerLimits& limits, QObject* parent = nullptr);
    int openConnections() const { return int(m_guards.size()); }
    const TServerStats& stats() const { return m_stats; }

    // Called by the guards.
    void forget(TRequestGuard* guard);
    void noteBytes(qint64 received, qint64 examined);
    void noteWaiting(int waiting);

protected:
    void incomingConnection(qintptr handle) override;

private:
    TRequestGuard* mostStale() const;

    TServerLimits m_limits;
    QList<TRequestGuard*> m_guards;
    TServerStats m_stats;
};
