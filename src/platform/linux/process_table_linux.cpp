#include "process_table.h"

#include "provider.h"

#include <QMutex>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kPathSize = 64;
constexpr std::size_t kNameSize = 4096;

// Plain system calls: this runs for hundreds of processes per snapshot.
QByteArray readFile(const char* path, std::size_t limit) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char buffer[kNameSize];
    const ssize_t got = ::read(fd, buffer, std::min(limit, sizeof buffer));
    ::close(fd);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

QByteArray readProcFile(int pid, const char* file, std::size_t limit) {
    char path[kPathSize];
    std::snprintf(path, sizeof path, "/proc/%d/%s", pid, file);
    return readFile(path, limit);
}

QString shortName(int pid) { return QString::fromLocal8Bit(readProcFile(pid, "comm", 64).trimmed()); }

QString executable(int pid) {
    char path[kPathSize];
    std::snprintf(path, sizeof path, "/proc/%d/exe", pid);
    char target[kNameSize];
    const ssize_t got = ::readlink(path, target, sizeof target);
    return got > 0 ? QString::fromLocal8Bit(target, got) : QString();
}

// A Windows program run through a compatibility layer shows its ".exe" name
// in the command line rather than in the short command name.
QString firstWord(int pid) {
    const QByteArray line = readProcFile(pid, "cmdline", kNameSize);
    const qsizetype end = line.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? line : line.first(end));
}

struct Process {
    ino_t inode = 0;  // a reused process number comes with another directory
    unsigned seen = 0;
    bool readAgain = false;  // new in the last snapshot
    QString comm;
    QString exe;
    QString argv0;

    // False when the process is gone.
    bool read(int pid) {
        comm = shortName(pid);
        if (comm.isEmpty()) {
            return false;
        }
        exe = executable(pid);
        argv0 = firstWord(pid);
        return true;
    }
    // The short name tells whether the program changed; `changed` is set
    // when the names were read anew.
    bool reread(int pid, bool& changed) {
        const QString now = shortName(pid);
        if (now.isEmpty()) {
            return false;
        }
        if (now != comm) {
            changed = true;
            return read(pid);
        }
        return true;
    }
    QStringList names() const {
        QStringList list{comm};
        for (const QString& name : {exe, argv0}) {
            if (!name.isEmpty()) {
                list << name;
            }
        }
        return list;
    }
};

class ProcFsTable final : public ProcessTable {
public:
    QList<QStringList> snapshot() const override {
        QMutexLocker lock(&m_mutex);
        ++m_snapshot;
        bool changed = false;
        std::vector<int> fresh;
        if (DIR* dir = ::opendir("/proc")) {
            while (const dirent* entry = ::readdir(dir)) {
                char* end = nullptr;
                const long pid = std::strtol(entry->d_name, &end, 10);
                if (*end != '\0' || pid <= 0) {
                    continue;
                }
                const auto [at, added] = m_known.try_emplace(int(pid));
                Process& process = at->second;
                if (added || process.inode != entry->d_ino) {
                    process = Process{};
                    process.inode = entry->d_ino;
                    fresh.push_back(int(pid));
                } else if (process.readAgain || (unsigned(pid) + m_snapshot) % kRereadAllSnapshots == 0) {
                    // Every known process once in kRereadAllSnapshots snapshots.
                    process.readAgain = false;
                    if (!process.reread(int(pid), changed)) {
                        continue;
                    }
                }
                process.seen = m_snapshot;
            }
            ::closedir(dir);
        }
        changed |= std::erase_if(m_known, [this](const auto& item) { return item.second.seen != m_snapshot; }) > 0;
        changed |= !fresh.empty();
        for (const int pid : fresh) {
            Process& process = m_known[pid];
            if (process.read(pid)) {
                process.readAgain = true;
            } else {
                m_known.erase(pid);
            }
        }

        // A quiet system gives the same list again: shared, not built anew
        // (hundreds of name lists at every look).
        if (changed || !m_listed) {
            m_listed = true;
            m_result.clear();
            m_result.reserve(qsizetype(m_known.size()));
            for (const auto& [pid, process] : m_known) {
                m_result << process.names();
            }
        }
        return m_result;
    }

    // The last field of /proc/loadavg: "0.16 0.44 0.92 1/345 12345".
    std::optional<qint64> lastStarted() const override {
        const QByteArray line = readFile("/proc/loadavg", 128).trimmed();
        bool ok = false;
        const qint64 pid = line.mid(line.lastIndexOf(' ') + 1).toLongLong(&ok);
        return ok ? std::optional<qint64>(pid) : std::nullopt;
    }

private:
    mutable QMutex m_mutex;
    mutable std::map<int, Process> m_known;
    mutable unsigned m_snapshot = 0;
    mutable QList<QStringList> m_result;
    mutable bool m_listed = false;
};

}  // namespace

template <>
std::unique_ptr<ProcessTable> makeNative<ProcessTable>() {
    return std::make_unique<ProcFsTable>();
}

}  // namespace platform
