/*
 * Accepts TCP connections, caps how many stay open, and puts a TRequestGuard on each before the
 * HTTP server takes it. The server keeps the live guards and the total bytes they report holding;
 * guards report changes through holdBytes and leave through forget. When either cap is passed,
 * firstToGiveWay picks the guard to abort.
 */
#include "guarded_tcp_server.h"

#include "request_guard.h"

#include <QTcpSocket>

#include <algorithm>
#include <chrono>

// The default clock; the server reads time only through m_clock, so tests can pass their own.
qint64 steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TGuardedTcpServer::TGuardedTcpServer(const TServerLimits& limits, TServerClock clock, QObject* parent)
    : QTcpServer(parent), m_limits(limits), m_clock(std::move(clock)) {}

void TGuardedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (m_limits.sendBufferBytes > 0) {
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(m_limits.sendBufferBytes));
    }
    // At the cap, an idle connection is aborted to make room; when none can give way, the new
    // socket gets a 503 and is deleted once it disconnects.
    if (m_guards.size() >= m_limits.maxConnections) {
        TRequestGuard* first = firstToGiveWay(false);
        if (first == nullptr) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(serverErrorReply(503));
            socket->disconnectFromHost();
            return;
        }
        first->giveWay();
    }
    // The guard hooks readyRead before addPendingConnection hands the socket on, so it sees each
    // byte before the HTTP server does.
    auto* guard = new TRequestGuard(socket, this, m_limits);
    m_guards.append(guard);
    addPendingConnection(socket);
    guard->watchAfterHttpServer();
}

TRequestGuard* TGuardedTcpServer::firstToGiveWay(bool holdingOnly) const {
    TRequestGuard* first = nullptr;
    qint64 firstScore = 0;
    for (TRequestGuard* guard : m_guards) {
        if (!guard->canGiveWay() || (holdingOnly && guard->heldBytes() == 0)) {
            continue;
        }
        const qint64 score = guard->holdingScore();
        // Ties go to the smaller staleSinceMs. Holding 100 bytes for 9 ms scores 100 × 10 = 1000;
        // holding none scores 0.
        if (first == nullptr || score > firstScore ||
            (score == firstScore && guard->staleSinceMs() < first->staleSinceMs())) {
            first = guard;
            firstScore = score;
        }
    }
    return first;
}

bool TGuardedTcpServer::holdBytes(TRequestGuard* guard, qint64 before, qint64 after) {
    if (!m_guards.contains(guard)) {
        return true;  // already forgotten: it holds nothing here
    }
    m_heldBytes += after - before;
    m_stats.mostHeldBytes = std::max(m_stats.mostHeldBytes, m_heldBytes);
    bool stays = true;
    // Each giveWay reaches forget, which subtracts that guard's bytes, so every pass lowers the
    // total.
    while (m_heldBytes > m_limits.maxHeldRequestBytes) {
        TRequestGuard* first = firstToGiveWay(true);
        if (first == nullptr) {
            break;  // only requests being served hold anything
        }
        ++m_stats.gaveWayToHoldLess;
        stays = stays && first != guard;
        first->giveWay();
    }
    return stays;
}

void TGuardedTcpServer::forget(TRequestGuard* guard) {
    // removeOne fails for a guard already removed, so its bytes are never subtracted twice.
    if (m_guards.removeOne(guard)) {
        m_heldBytes -= guard->heldBytes();
    }
}

void TGuardedTcpServer::noteBytes(qint64 received, qint64 examined) {
    m_stats.bytesReceived += received;
    m_stats.bytesExamined += examined;
}

void TGuardedTcpServer::noteWaiting(int waiting) { m_stats.mostWaiting = std::max(m_stats.mostWaiting, waiting); }
