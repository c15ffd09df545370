#pragma once

#include <QString>
#include <functional>

// The one entry for diagnostic lines. Safe from any thread: off the main
// thread the line is queued to the main thread, which keeps each thread's
// order. On the main thread the line goes to the sink, which decides whether
// it is shown; without a sink it is dropped. A line longer than the bound is
// cut to it first (see Bound_Log_Line).
void Add_Log(const QString& text);

using LogSink = std::function<void(const QString&)>;
// Installs the sink that shows log lines (main thread); an empty one drops them.
void Set_Log_Sink(LogSink sink);

// The most characters one log line keeps. Lines carry outside input (a
// server command's values, a player's answers) that may be as long as its
// own bound allows, and a log window that shows such lines whole stalls;
// 1024 characters show any path or answer line a user needs to see.
qsizetype Log_Line_Bound();
// Tests change it.
void Set_Log_Line_Bound(qsizetype characters);
// `text` within the bound: a longer one keeps its first characters and ends
// in "... (N characters)", N being its whole length.
QString Bound_Log_Line(const QString& text);
