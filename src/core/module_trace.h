#pragma once

#include <QString>
#include <exception>

// A running record of which routine is at work and how far it got.
struct TModuleTrace {
    int n_Line = 0;         // last checkpoint recorded
    QString s_Module;       // name most recently recorded
    QString s_Pred_Module;  // the name before it
};

// Records `name` and, when `checkpoint` > 0, the checkpoint. A name recorded
// more than 19 times in a row is logged once as "Module: " + name + "[20]".
// Safe from any thread.
void Set_Module(const QString& name, int checkpoint);
// Moves the checkpoint on (when > 0) without changing the name.
void Set_Line(int checkpoint);
// A consistent copy of the trace.
TModuleTrace Module_Trace();
// Restarts the count of repeated names (the main window does at creation).
void Reset_Module_Count();

// Turns an exception that reached the event loop into the one
// "Exception: [" log line; `e` is null for an exception of unknown type.
void ApplicationEventsException(const std::exception* e);
