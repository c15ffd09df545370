#pragma once

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

// The running processes, each described by the names it is known by
// (short command name first, then executable path, first command-line word).
//
// Reading every process's names costs several system calls each, so the
// system's table keeps what it read: each snapshot lists the processes, reads
// the names of those new since the last snapshot, reads once more those that
// were new in the last one (a program just started may still be replacing
// itself), and re-reads a share of the others in turn, so that a process that
// replaced its program in place is seen within `kRereadAllSnapshots`
// snapshots. Snapshots may be taken on any thread.
class ProcessTable {
public:
    static constexpr int kRereadAllSnapshots = 12;

    virtual ~ProcessTable() = default;
    virtual QList<QStringList> snapshot() const = 0;
    // The number of the process (or thread) started last, or nothing where
    // the system does not tell. While it stays the same no program has
    // started, so a program not running before is not running now, unless
    // a process replaced its program in place.
    virtual std::optional<qint64> lastStarted() const { return std::nullopt; }
};

ProcessTable& processTable();
std::unique_ptr<ProcessTable> setProcessTable(std::unique_ptr<ProcessTable> table);

}  // namespace platform
