#include "process_table.h"

#include "provider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

QString readFirstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(file.readLine()).trimmed();
}

// Reads /proc: a Windows program run through a compatibility layer shows its
// ".exe" name in the command line rather than in the short command name.
class ProcFsTable final : public ProcessTable {
public:
    QList<QStringList> snapshot() const override {
        QList<QStringList> result;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& pid : pids) {
            bool isPid = false;
            pid.toInt(&isPid);
            if (!isPid) {
                continue;
            }
            const QString base = u"/proc/"_s + pid;
            QStringList names;
            const QString comm = readFirstLine(base + u"/comm"_s);
            if (!comm.isEmpty()) {
                names << comm;
            }
            const QString exe = QFileInfo(base + u"/exe"_s).symLinkTarget();
            if (!exe.isEmpty()) {
                names << exe;
            }
            QFile cmdline(base + u"/cmdline"_s);
            if (cmdline.open(QIODevice::ReadOnly)) {
                const QByteArray argv0 = cmdline.read(4096).split('\0').value(0);
                if (!argv0.isEmpty()) {
                    names << QString::fromLocal8Bit(argv0);
                }
            }
            if (!names.isEmpty()) {
                result << names;
            }
        }
        return result;
    }
};

}  // namespace

template <>
std::unique_ptr<ProcessTable> makeNative<ProcessTable>() {
    return std::make_unique<ProcFsTable>();
}

}  // namespace platform
