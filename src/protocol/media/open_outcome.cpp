/*
 * Turns a TOpenOutcome into the sentence written to the log, the exit status of the window-less
 * road and the choice of whether the window logs it.
 */
#include "open_outcome.h"

#include "media_limits.h"

using namespace Qt::StringLiterals;

QString openOutcomeText(const TOpenResult& result) {
    const QString path = u'[' + result.path + u']';
    switch (result.outcome) {
        case TOpenOutcome::Opened:
            return path + u" is opened on the active player"_s;
        case TOpenOutcome::NotPlay:
            return path + u" is not opened: the second argument must be PLAY"_s;
        case TOpenOutcome::Missing:
            return path + u" does not exist; nothing is sent"_s;
        case TOpenOutcome::NotMounted:
            return path + u" is on a network share that is not mounted here; nothing is sent"_s;
        case TOpenOutcome::NoShare:
            return path + u" is on no network share, so no player can open it; nothing is sent"_s;
        case TOpenOutcome::LeavesShare:
            return path + u" leads out of its network share; nothing is sent"_s;
        case TOpenOutcome::NothingToOpen:
            return path + u" holds no media files, or its playlist could not be written; nothing is sent"_s;
        case TOpenOutcome::NoPlayer:
            return path + u" is not opened: no player is set (choose one in the window)"_s;
        case TOpenOutcome::NotForPlayer:
            return path + u" is of a kind the active player cannot open; nothing is sent"_s;
        case TOpenOutcome::PlayerFailed:
            return path + u" is not opened: the player did not take the command"_s;
        case TOpenOutcome::Cancelled:
            return path + u" is not opened: the program closed during the scan"_s;
        case TOpenOutcome::Superseded:
            return path + u" is not opened: a newer open took its place"_s;
        case TOpenOutcome::NoAnswer: {
            const int ms = mediaLimits().shareLookTimeoutMs;
            // The time-out is shown in whole seconds when it divides evenly, else in milliseconds:
            // 5000 gives "5 s", 2500 gives "2500 ms".
            const QString time = ms % 1000 == 0 ? QString::number(ms / 1000) + u" s"_s : QString::number(ms) + u" ms"_s;
            return path + u" is not opened: its share did not answer within "_s + time + u"; nothing is sent"_s;
        }
        case TOpenOutcome::Busy:
            return path + u" is not opened: earlier opens still wait for shares that do not answer; nothing is sent"_s;
    }
    // Reached only for a value outside the enumeration, which then shows just the bracketed path.
    return path;
}

int openExitStatus(TOpenOutcome outcome) {
    // Several outcomes share one status, so a caller can tell only the group: Cancelled and
    // Superseded both give 4, like a folder with nothing to open.
    switch (outcome) {
        case TOpenOutcome::Opened:
            return 0;
        case TOpenOutcome::Missing:
        case TOpenOutcome::NotMounted:
            return 1;
        case TOpenOutcome::NotPlay:
            return 2;
        case TOpenOutcome::NoShare:
        case TOpenOutcome::LeavesShare:
            return 3;
        case TOpenOutcome::NothingToOpen:
        case TOpenOutcome::Cancelled:
        case TOpenOutcome::Superseded:
            return 4;
        case TOpenOutcome::NoPlayer:
        case TOpenOutcome::NotForPlayer:
            return 5;
        case TOpenOutcome::PlayerFailed:
            return 6;
        case TOpenOutcome::NoAnswer:
        case TOpenOutcome::Busy:
            return 7;
    }
    // A value outside the enumeration gets the same status as a player that did not take the
    // command.
    return 6;
}

bool isShareRefusal(TOpenOutcome outcome) {
    // Only where the path lies counts here; Missing, NoAnswer and the player's outcomes are not
    // logged by the window through this test.
    return outcome == TOpenOutcome::NoShare || outcome == TOpenOutcome::LeavesShare ||
           outcome == TOpenOutcome::NotMounted;
}
