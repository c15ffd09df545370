#include "xset_dpms.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

using Done = std::function<void(bool)>;

// Runs xset with `arguments`; `finished` gets whether it ended with exit
// code 0, and what it printed.
void runXset(const QString& xset, const QStringList& arguments,
             std::function<void(bool ok, const QByteArray& output)> finished) {
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    auto finish = std::make_shared<decltype(finished)>(std::move(finished));
    QObject::connect(process, &QProcess::finished, process, [process, finish](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        (*finish)(status == QProcess::NormalExit && code == 0, process->readAll());
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            (*finish)(false, {});
        }
    });
    process->start(xset, arguments);
}

// `xset q` lists "DPMS is Enabled" or "DPMS is Disabled" only where the
// server has the extension and the display can use it; "force off" turns a
// disabled DPMS on by itself.
bool showsDpms(const QByteArray& query) {
    return query.contains("DPMS is Enabled") || query.contains("DPMS is Disabled");
}

}  // namespace

void switchOffByXset(Done done) {
    const QString xset = QStandardPaths::findExecutable(u"xset"_s);
    if (xset.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        done(false);
        return;
    }
    runXset(xset, {u"q"_s}, [xset, done = std::move(done)](bool ok, const QByteArray& output) {
        if (!ok || !showsDpms(output)) {
            done(false);
            return;
        }
        runXset(xset, {u"dpms"_s, u"force"_s, u"off"_s}, [done](bool acted, const QByteArray&) { done(acted); });
    });
}

}  // namespace platform
