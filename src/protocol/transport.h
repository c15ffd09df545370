#pragma once

#include "answer_handler.h"
#include "request_limits.h"

#include <QString>

#include <functional>

// The request transport. Every request is plain HTTP to "http://" + address,
// on a connection of its own, made on the main thread; answers reach the
// handler handed in with the request (answer_handler.h), by reply route, on
// the main thread. Every request ends by its deadline whatever the peer
// sends, and answers are bounded while they arrive (request_limits.h).
// Requests to one peer leave in the order given, each once the one before
// it is on the wire, without waiting for its answer: a player that holds
// one answer back (an open) holds back no key, poll or Send_Get. A peer has
// a bounded number of requests on the wire and waiting; a request that could
// not leave within its time-out from the call is dropped, never sent late.
// Peers never wait for each other. Failures never reach the caller: they are
// logged and leave "5005", "5008", "5010" or "5011" in
// Main_Settings.s_Error_HTTP, which speaks of the active player: requests of
// route 10 (the status push) neither clear nor set it. Call from the main
// thread only.

// Requests that a newer one of the same kind to the same peer makes needless
// while it still waits for its turn: absolute sets and reads. The newer one
// goes instead, behind the requests given before it. The transport gives
// every status push (route 10) the kind StatusPush.
enum class TSupersede { Never, Volume, Seek, Status, VideoStatus, Model, InterfaceState, StatusPush };

// Told once that a request is on the wire: wholly written to its connection,
// or ended without leaving (it failed to connect, was dropped, replaced or
// refused as unsendable). Always from the event loop, never from within the
// ThSend that handed it in; not at all when the application ends first. A
// caller does here what would hold the request back if done first (a paint).
using TOnWire = std::function<void()>;

// Starts a request and returns before it is made. A general request (route 0)
// whose address or path cannot go on the wire is logged as "Error: [5005]",
// leaves "5005" and is handed to the handler's noAnswer. `nSend_Par` is the reply
// route (TReplyRoute), `n_ThMetod` the method (0 GET, 10 POST of the
// URL-encoded payload to address + path), `nLog` 1 logs the URL.
// `timeoutMs` 0 takes the time-out of the route (request_limits.h).
// `onWire`, if given, is told when the request is on the wire (TOnWire), also
// when the address is empty and nothing is sent.
void ThSend(const QString& sAddress, const QString& sPath, const QString& sPayload, TReplyRoute nSend_Par,
            TRequestMethod n_ThMetod, int nLog, const AnswerHandlerRef& handler = {}, int timeoutMs = 0,
            TSupersede supersede = TSupersede::Never, TOnWire onWire = {});

// A GET that returns when its answer has been handled by LoadMemo, or when it
// failed, at the latest `timeoutMs` after the call (0: the command
// time-out), its wait behind earlier requests to the peer included.
// Meanwhile the window repaints but takes no input.
void Send_Get(const QString& sAddress, const QString& sPath, const QString& sPayload,
              const AnswerHandlerRef& handler = {}, int timeoutMs = 0);

// After a switch of the active player to `sAddress`: general requests to
// any other player that have not left are dropped (a "Not sent: " log line
// each), and those of them on the wire no longer touch
// Main_Settings.s_Error_HTTP when they end.
void dropRequestsToOtherPlayers(const QString& sAddress);

// Requests of ThSend and Send_Get that have not ended yet, waiting ones included.
int pendingRequestCount();
