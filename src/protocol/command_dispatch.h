#pragma once

#include "answer_handler.h"

#include <QString>

#include <functional>
#include <utility>

// The commands that Send builds, by number. Each family takes those its
// player knows; a command a family lacks sends nothing.
enum TSendCommand : int {
    cmKey = 0,               // the key of the action's help keyword, in the family's form
    cmStatus = 5,            // the player's status (Zidoo: music status)
    cmVideoStatus = 6,       // Zidoo: video status
    cmModel = 7,             // Zidoo: model and firmware
    cmSeekBy = 10,           // seek by a number of seconds
    cmBlackScreen = 15,      // Dune HD: black screen on or off
    cmSetText = 20,          // Dune HD: send the text field's text
    cmGetText = 21,          // Dune HD: read the text field
    cmVolume = 30,           // set the volume to a percentage
    cmVolumeKeyword = 31,    // set the volume the action's keyword names
    cmVolumeStep = 35,       // the action's volume step
    cmInterfaceState = 40,   // Dune HD: the interface state as JSON
    cmSeekPercent = 50,      // seek to a percentage of the title
    cmLaunchUrl = 60,        // open a media address
    cmLaunchShareUrl = 61,   // open a media address on a share
    cmMainScreen = 70,       // Dune HD: main screen
    cmBlackScreenOn = 80,    // Dune HD: black screen
    cmIrCode = 88,           // Dune HD: the raw infrared code of the help keyword
    cmPlayFile = 100,        // play a file of a share
    cmPlayDvd = 102,         // play a DVD folder of a share
    cmPlayPlaylist = 103,    // play a playlist of a share
    cmPlayBluray = 104,      // play a Blu-ray folder of a share
    cmPlayUrlPlaylist = 105  // play a playlist address
};

// How Send sends: on its way with the answer to its handler later, or
// waiting here until the answer has been handled.
enum TSendMode : int { smWait = 0, smThreaded = 1 };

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
// handler of the answer, the view that shows the volume being set, and who
// is told once the request is on the wire. Each may be empty: the answer is
// dropped, the hint not written, nobody told.
struct TSendTargets {
    TSendTargets() = default;
    TSendTargets(AnswerHandlerRef answers, IVolumeHintView* hint, std::function<void()> told = {})
        : handler(std::move(answers)), volumeHint(hint), onWire(std::move(told)) {}

    AnswerHandlerRef handler;
    IVolumeHintView* volumeHint = nullptr;
    // Told once: from the event loop when the request of ThSend has left or
    // ended without leaving, or before Send returns when Send sends nothing
    // or has waited for the answer (Send_Get).
    std::function<void()> onWire;
};

// Builds the request of command number `nCommand` for the family of the
// player entry `sPlayer` (empty: the active player) and sends it: with
// `nThread` 1 through ThSend (answer to LoadMemo later), else through
// Send_Get on this thread. `sender` may be null for commands that do not
// read a help keyword. Nothing is sent when the command builds neither path
// nor payload for that family. A failure is logged as "Send: " and the
// exception's text; Send never throws. Main thread only. Returns whether a
// request was made (with `nThread` smWait it has ended by then, and
// Main_Settings.s_Error_HTTP tells whether it failed).
bool Send(const ISendingAction* sender, TSendCommand nCommand, const QString& sParam, TSendMode nThread,
          const QString& sPlayer = {}, const TSendTargets& targets = {});
