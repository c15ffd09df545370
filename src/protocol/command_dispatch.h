#pragma once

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
// scTB_Volume. The main window installs itself with setVolumeHintView; without
// a view the hint is not written.
class IVolumeHintView {
public:
    virtual ~IVolumeHintView() = default;
    virtual void setVolumeHint(const QString& hint) = 0;
};

void setVolumeHintView(IVolumeHintView* view);
IVolumeHintView* volumeHintView();

// Builds the request of command number `nCommand` for the family of the
// player entry `sPlayer` (empty: the active player) and sends it: with
// `nThread` 1 through ThSend (answer to LoadMemo later), else through
// Send_Get on this thread. `sender` may be null for commands that do not
// read a help keyword. Nothing is sent when the command builds neither path
// nor payload for that family. A failure is logged as "Send: " and the
// exception's text; Send never throws. Main thread only.
void Send(const ISendingAction* sender, int nCommand, const QString& sParam, int nThread, const QString& sPlayer = {});
