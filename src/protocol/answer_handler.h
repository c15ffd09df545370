#pragma once

#include <QString>

#include <memory>

// The answer handlers, one per reply route. The transport calls them on the
// main thread. Whoever sends a request hands in the handler of its answer as
// an AnswerHandlerRef: the owner keeps the handler in a shared_ptr, a request
// holds only a weak one, so an answer that arrives after its handler is gone
// is dropped. Without a handler (as on the window-less road) answers are
// dropped.
class IAnswerHandler {
public:
    virtual ~IAnswerHandler() = default;
    // Route 0: every general answer. `sHost` is "http://" + address, `sUrl`
    // the request path without the encoded payload, `sText` the answer text.
    virtual void LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) = 0;
    // Route 0: a request got no usable answer (no connection, no answer in
    // time, an error status). Nothing by default.
    virtual void noAnswer(const QString& /*sHost*/, const QString& /*sUrl*/) {}
    // Routes 1 to 3: discovery probes of a Dune HD, Zidoo and Zappiti device.
    virtual void DuneStatus(const QString& s_pHost, const QString& s_pText) = 0;
    virtual void ZidooStatus(const QString& s_pHost, const QString& s_pText) = 0;
    virtual void ZippitiStatus(const QString& s_pHost, const QString& s_pText) = 0;
};

using AnswerHandlerRef = std::weak_ptr<IAnswerHandler>;
