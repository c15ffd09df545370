#pragma once

#include <QList>
#include <QStringList>
#include <memory>

namespace platform {

// The running processes, each described by the names it is known by
// (short command name, executable path, first command-line word).
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    virtual QList<QStringList> snapshot() const = 0;
};

ProcessTable& processTable();
std::unique_ptr<ProcessTable> setProcessTable(std::unique_ptr<ProcessTable> table);

}  // namespace platform
