#pragma once

#include "command_dispatch.h"

#include <QtGlobal>

// Reply routes: which main-thread handler gets a request's answer.
enum TReplyRoute : int { rrLoadMemo = 0, rrDuneStatus = 1, rrZidooStatus = 2, rrZappitiStatus = 3, rrNone = 10 };
// Request methods of the transport.
enum TRequestMethod : int { rmGet = 0, rmPost = 10 };

// The one place for the transport's time-outs and bounds. Each time-out covers
// a whole request, from its start on the wire to the end of its answer, and
// holds however the peer sends: a deadline, not a limit on silence. The
// answer bounds hold while the answer arrives.
struct TRequestLimits {
    int commandTimeoutMs = 5000;  // commands, status polls; Send_Get from its call
    // A player answers an open command (61, 100 to 105) only once playback
    // has started, or after its own 20 s time-out; the request waits longer.
    int openTimeoutMs = 25000;
    int probeTimeoutMs = 1500;    // discovery probes (routes 1 to 3)
    int pushTimeoutMs = 2000;     // the status push (route 10)
    int maxProbesInFlight = 128;  // routes 1 to 3, in a queue of their own
    // Requests to one player on the wire at once, their answers still to
    // come: a player holding one answer back (an open) holds back nothing
    // else, and one that answers nothing gets no more than this.
    int maxInFlightPerPlayer = 6;
    // Requests waiting for their turn to one player; past it the oldest is
    // dropped. Each also waits no longer than its own time-out.
    int maxWaitingPerPlayer = 32;
    // The status line and header lines of an answer, interim "100 Continue"
    // answers included; a player's come to a few hundred bytes.
    qint64 maxAnswerHeadBytes = 64 * 1024;
    // An answer's body as it comes over the wire, chunk framing included; a
    // player answer is a few kilobytes.
    qint64 maxAnswerBytes = 4 * 1024 * 1024;
    // The discovery scan's own probes in flight, at most: a /20 at once, so
    // that a silent /20 is done in about one probe time-out. The scan lowers
    // it to what the limit of open files leaves (see discoveryProbeBound());
    // each probe costs one descriptor and well under a kilobyte of ours while
    // it waits. The probes' sockets live on the probe engine's own thread
    // (epoll), so their number costs the main thread nothing.
    int maxDiscoveryProbesInFlight = 16384;
    qint64 maxProbeAnswerBytes = 256 * 1024;  // a probe's answer is under two kilobytes
};

const TRequestLimits& requestLimits();
// Tests shorten the time-outs; the transport reads the limits at each start.
void setRequestLimits(const TRequestLimits& limits);

// The discovery scan's bound on probes in flight under an open-file limit
// of `openFiles`: what the limit leaves after a share kept for the rest of
// the program (an eighth, at least 128 descriptors), within
// maxDiscoveryProbesInFlight, and never below one address's four probes.
int discoveryProbeBound(int openFiles);
// The open-file limit the scan asks for to reach its ceiling.
int discoveryFilesWanted();

// The time-out of a request on `route`.
int timeoutForRoute(TReplyRoute route);
// The time-out of the request of command number `nCommand`: the open
// commands wait openTimeoutMs, every other command commandTimeoutMs.
int timeoutForCommand(TSendCommand nCommand);
