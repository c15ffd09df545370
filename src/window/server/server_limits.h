#pragma once

#include <QtGlobal>

// The one place for the built-in server's port and bounds, and the port of
// the companion program that hears the status push. Tests change them.
struct TServerLimits {
    quint16 port = 3210;            // 0: any free port (tests)
    quint16 companionPort = 3220;   // where the status push goes
    qint64 maxBodyBytes = 1 << 20;  // a command is a few hundred bytes
    qint64 maxHeaderBytes = 16 * 1024;
    int idleTimeoutMs = 10000;  // a connection between requests that neither sends nor receives is closed
    // A request's head must be complete this long after its first byte, and
    // its body must come at least this fast on average after that time:
    // a client that sends a byte now and then cannot hold its place.
    int headTimeoutMs = 10000;
    qint64 minBodyBytesPerSecond = 16 * 1024;
    int maxConnections = 256;  // open connections at once; when all are taken, one that serves nothing gives way
    // Memory all connections together may hold for requests not yet served
    // (each byte counts twice: the socket keeps it and the HTTP server copies
    // it); beyond it, the connection holding most for longest gives way.
    qint64 maxHeldRequestBytes = 16 * 1024 * 1024;
    // Beyond the request being read, a connection's requests that wait to be
    // served hold at most one read of readChunkBytes; it is not read on while
    // more than maxReplyBacklogBytes of its replies wait to be sent.
    qint64 readChunkBytes = 16 * 1024;
    qint64 maxReplyBacklogBytes = 256 * 1024;
    int sendBufferBytes = 0;  // the system's send buffer of each connection; 0: its own size (tests make it small)
};

const TServerLimits& serverLimits();
void setServerLimits(const TServerLimits& limits);
