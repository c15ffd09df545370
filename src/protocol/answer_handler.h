#pragma once

#include <QString>

// The main window's answer handlers, one per reply route. The transport calls
// them on the main thread; the window installs itself with setAnswerHandler
// when it is created and removes itself (nullptr) when it goes. Without a
// handler (no main window, as on the window-less road) answers are dropped.
class IAnswerHandler {
public:
    virtual ~IAnswerHandler() = default;
    // Route 0: every general answer. `sHost` is "http://" + address, `sUrl`
    // the request path without the encoded payload, `sText` the answer text.
    virtual void LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) = 0;
    // Routes 1 to 3: discovery probes of a Dune HD, Zidoo and Zappiti device.
    virtual void DuneStatus(const QString& s_pHost, const QString& s_pText) = 0;
    virtual void ZidooStatus(const QString& s_pHost, const QString& s_pText) = 0;
    virtual void ZippitiStatus(const QString& s_pHost, const QString& s_pText) = 0;
};

void setAnswerHandler(IAnswerHandler* handler);
IAnswerHandler* answerHandler();
