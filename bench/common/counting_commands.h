#pragma once

#include "server_commands.h"

#include <QString>

#include <vector>

// The server's effects stood in for: records the volume values of the
// commands, which the benchmarks make carry "connection:sequence".
class CountingCommands final : public IServerCommands {
public:
    void setRandom(const QString&) override {}
    void playPath(const QString&) override {}
    void padCommand(const QString&) override {}
    void executeAction(const QString&) override {}
    void setVolume(const QString& value) override { values.push_back(value); }
    std::vector<QString> values;
};
