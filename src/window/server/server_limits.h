#pragma once

#include <QtGlobal>

// The one place for the built-in server's port and bounds, and the port of
// the companion program that hears the status push. Tests change them.
struct TServerLimits {
    quint16 port = 3210;            // 0: any free port (tests)
    quint16 companionPort = 3220;   // where the status push goes
    qint64 maxBodyBytes = 1 << 20;  // a command is a few hundred bytes
    qint64 maxHeaderBytes = 16 * 1024;
    int idleTimeoutMs = 10000;  // a connection that neither sends nor receives is closed
    int maxConnections = 256;   // open connections at once; more are turned away
};

const TServerLimits& serverLimits();
void setServerLimits(const TServerLimits& limits);
