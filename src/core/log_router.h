#pragma once

#include <QString>
#include <functional>

// The one entry for diagnostic lines. Safe from any thread: off the main
// thread the line is queued to the main thread, which keeps each thread's
// order. On the main thread the line goes to the sink, which decides whether
// it is shown; without a sink it is dropped.
void Add_Log(const QString& text);

using LogSink = std::function<void(const QString&)>;
// Installs the sink that shows log lines (main thread); an empty one drops them.
void Set_Log_Sink(LogSink sink);
