#pragma once

#include <QString>

// How a media open ended. Only the window-less road reports every outcome
// (stderr, a desktop notice and its exit status); the window logs the
// refusals of a path that is on no share.
enum class TOpenOutcome {
    Opened,         // the player took the open command (threaded: it is on its way)
    NotPlay,        // the verb is not exactly "PLAY"
    Missing,        // nothing at the path
    NotMounted,     // a network path \\server\share\... of a share not mounted here
    NoShare,        // the path lies on no network share: refused before any listing or writing
    LeavesShare,    // a network path whose ".." steps climb out of its share: refused likewise
    NothingToOpen,  // a folder without media files, or its playlist could not be written
    NoPlayer,       // no active player with an address
    NotForPlayer,   // the active player's family has no command for it (a Zidoo and a DVD ...)
    PlayerFailed,   // the request failed: no answer in time, refused, an HTTP error
    Cancelled,      // the program closed while the folder was scanned
    Superseded,     // a newer open was asked for while this one was still scanning
    NoAnswer,       // a look at the share did not come back within its time-out
    Busy,           // earlier opens still wait for shares that do not answer: no scan could start
};

struct TOpenResult {
    TOpenOutcome outcome = TOpenOutcome::Opened;
    QString path;  // the path as it was given
};

// What happened, as one sentence about the path: "[path] is on no network
// share, so no player can open it; nothing is sent".
QString openOutcomeText(const TOpenResult& result);

// The window-less road's exit status for an outcome: 0 opened, 1 nothing at
// the path (or a share not mounted here), 2 the verb is not "PLAY", 3 on no
// network share, 4 nothing to open in the folder, 5 the active player cannot
// open it (or none is set), 6 the player did not take it, 7 the share did
// not answer in time.
int openExitStatus(TOpenOutcome outcome);

// Whether the window logs the outcome: the refusals of where a path lies.
bool isShareRefusal(TOpenOutcome outcome);

// Every outcome, for tables over all of them.
inline constexpr TOpenOutcome kAllOpenOutcomes[] = {
    TOpenOutcome::Opened,        TOpenOutcome::NotPlay,      TOpenOutcome::Missing,   TOpenOutcome::NotMounted,
    TOpenOutcome::NoShare,       TOpenOutcome::LeavesShare,  TOpenOutcome::NothingToOpen, TOpenOutcome::NoPlayer,
    TOpenOutcome::NotForPlayer,  TOpenOutcome::PlayerFailed, TOpenOutcome::Cancelled, TOpenOutcome::Superseded,
    TOpenOutcome::NoAnswer,      TOpenOutcome::Busy,
};
