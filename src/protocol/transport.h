#pragma once

#include "answer_handler.h"

#include <QString>

// The request transport. Every request is plain HTTP to "http://" + address,
// made by one network manager on the main thread; answers reach the handler
// handed in with the request (answer_handler.h), by reply route, on the main
// thread. Time-outs and the
// bounds on requests in flight are in request_limits.h. Failures never reach
// the caller: they are logged and leave "5008", "5010" or "5011" in
// Main_Settings.s_Error_HTTP, which speaks of the player: requests of route 10
// (the status push) neither clear nor set it. Call from the main thread only.

// Starts a request and returns before it is made. `nSend_Par` is the reply
// route (TReplyRoute), `n_ThMetod` the method (0 GET, 10 POST of the
// URL-encoded payload to address + path), `nLog` 1 logs the URL.
// `timeoutMs` 0 takes the time-out of the route (request_limits.h).
void ThSend(const QString& sAddress, const QString& sPath, const QString& sPayload, int nSend_Par, int n_ThMetod,
            int nLog, const AnswerHandlerRef& handler = {}, int timeoutMs = 0);

// A GET that returns when its answer has been handled by LoadMemo (or when it
// failed or ran out of time). Meanwhile the window repaints but takes no input.
// `timeoutMs` 0 takes the command time-out.
void Send_Get(const QString& sAddress, const QString& sPath, const QString& sPayload,
              const AnswerHandlerRef& handler = {}, int timeoutMs = 0);

// Requests started by ThSend that have not ended yet, waiting ones included.
int pendingRequestCount();
