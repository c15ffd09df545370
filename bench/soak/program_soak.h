#pragma once

#include <QString>

// The soak run of the built program as its own process: qarn started with a
// throw-away settings file beside a copy of it, three emulated players and
// the companion stand-in on 127.0.0.1, commands sent to its built-in server.
struct ProgramSoakOptions {
    int seconds = 600;
    int stepMs = 700;
    QString script;  // empty: the default script
    QString qarn;    // the built program
    QString dadid;   // the companion stand-in
};

// Prints the figures; 0 when the run passed.
int runProgramSoak(const ProgramSoakOptions& options);
