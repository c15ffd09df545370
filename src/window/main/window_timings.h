#pragma once

#include <QString>

class QObject;
class QTimer;

// The one place for the intervals of the window's timers. The program runs
// with these defaults; tests shorten them so that the same paths run in less
// time. The timers read their interval when they are made, and the poll reads
// `pollSecondMs` each time it sets its period.
struct TWindowTimings {
    // A held arrow or volume key sends at most once in this time, measured on
    // the key events' own times (read when the window is made).
    int heldKeyRepeatMs = 200;

    int pollSecondMs = 1000;  // one second of the poll delay (Main_Settings.n_Key_Press)
    int pollFirstMs = 2000;   // T_Refresh before the first delay is applied
    int volumeMs = 500;       // T_Volume: slider releases closer than this send once
    int volumeOffMs = 2000;   // T_Volume_Off: the user's volume stands this long after an answer
    int moveMs = 100;         // T_Move: layout and gluing after the last move or resize
    int serverMs = 250;       // T_Server: the built-in server starts after the first showing
    int iconMs = 250;         // the program's icon at the latest after the first showing (else after its first paint)
    int responceMs = 50;      // T_Responce: the status push after the last of a burst of answers
    int keyPressOffMs = 150;  // T_KeyPressOff: a press burst ends
    // A pressed pad button is painted held down this long after its request
    // has left: the event loop sleeps in between, so that what the request
    // wakes (the network, a peer on this machine) runs before the paint...
    int heldAfterWireMs = 2;
    // ... and at the latest this long after the press (a request waiting
    // behind others to a slow player): a frame at 60 Hz.
    int heldPaintMs = 16;
    // The poll's blink is painted with the answer to the poll, in the same
    // paint as what the answer changed, and at the latest this long after the
    // poll (a slow or dead player).
    int blinkWithAnswerMs = 100;
    int keyPressOnMs = 150;   // T_KeyPressOn: a joystick command waits
    int checkBoxMs = 100;     // T_Check_Box: a failed switch turns back
    int companionMs = 5000;   // whether the companion runs is asked again after this (read at each push)
};

const TWindowTimings& windowTimings();
// Tests shorten the intervals before they create a window.
void setWindowTimings(const TWindowTimings& timings);

// A timer of the window: named, with its interval, and a tag of 0.
QTimer* makeWindowTimer(QObject* parent, const QString& name, int interval, bool singleShot);
