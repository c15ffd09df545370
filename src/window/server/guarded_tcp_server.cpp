#include "guarded_tcp_server.h"

#include "request_guard.h"

#include <QTcpSocket>

#include <algorithm>

TGuardedTcpServer::TGuardedTcpServer(const TServerLimits& limits, QObject* parent)
    : QTcpServer(parent), m_limits(limits) {}

void TGuardedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    if (m_guards.size() >= m_limits.maxConnections) {
        TRequestGuard* stale = mostStale();
        if (stale == nullptr) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(serverErrorReply(503));
            socket->disconnectFromHost();
            return;
        }
        stale->giveWay();
    }
    auto* guard = new TRequestGuard(socket, this, m_limits);
    m_guards.append(guard);
    addPendingConnection(socket);
    guard->watchAfterHttpServer();
}

TRequestGuard* TGuardedTcpServer::mostStale() const {
    TRequestGuard* stale = nullptr;
    for (TRequestGuard* guard : m_guards) {
        if (guard->canGiveWay() && (stale == nullptr || guard->staleSinceMs() < stale->staleSinceMs())) {
            stale = guard;
        }
    }
    return stale;
}

void TGuardedTcpServer::forget(TRequestGuard* guard) { m_guards.removeOne(guard); }

void TGuardedTcpServer::noteBytes(qint64 received, qint64 examined) {
    m_stats.bytesReceived += received;
    m_stats.bytesExamined += examined;
}

void TGuardedTcpServer::noteWaiting(int waiting) { m_stats.mostWaiting = std::max(m_stats.mostWaiting, waiting); }
