#pragma once

#include "answer_handler.h"

#include <QString>

// The object that sends a command, as Send sees it: an action whose help
// keyword carries a command code of the command table (commands 0, 31, 35
// and 88 read it). The window passes an adapter of its QAction.
class ISendingAction {
public:
    virtual ~ISendingAction() = default;
    virtual QString helpKeyword() const = 0;
};

// What Send writes on the window: the hint text of the volume slider
// scTB_Volume.
class IVolumeHintView {
public:
    virtual ~IVolumeHintView() = default;
    virtual void setVolumeHint(const QString& hint) = 0;
};

// Where what a command brings back goes, handed in by the sender: the
// handler of the answer, and the view that shows the volume being set. Either
// may be empty: the answer is dropped, the hint not written.
struct TSendTargets {
    AnswerHandlerRef handler;
    IVolumeHintView* volumeHint = nullptr;
};

// Builds the request of command number `nCommand` for the family of the
// player entry `sPlayer` (empty: the active player) and sends it: with
// `nThread` 1 through ThSend (answer to LoadMemo later), else through
// Send_Get on this thread. `sender` may be null for commands that do not
// read a help keyword. Nothing is sent when the command builds neither path
// nor payload for that family. A failure is logged as "Send: " and the
// exception's text; Send never throws. Main thread only.
void Send(const ISendingAction* sender, int nCommand, const QString& sParam, int nThread, const QString& sPlayer = {},
          const TSendTargets& targets = {});
