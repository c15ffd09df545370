#include "monitor_power.h"

#include "provider.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// The X server's power saving switches the display off; without xset (a
// Wayland-only desktop, a server) nothing happens.
class XsetMonitorPower final : public MonitorPower {
public:
    void switchOff() override {
        const QString xset = QStandardPaths::findExecutable(u"xset"_s);
        if (!xset.isEmpty()) {
            QProcess::startDetached(xset, {u"dpms"_s, u"force"_s, u"off"_s});
        }
    }
};

Provider<MonitorPower>& provider() {
    static Provider<MonitorPower> instance(
        []() -> std::unique_ptr<MonitorPower> { return std::make_unique<XsetMonitorPower>(); });
    return instance;
}

}  // namespace

MonitorPower& monitorPower() { return provider().get(); }

std::unique_ptr<MonitorPower> setMonitorPower(std::unique_ptr<MonitorPower> power) {
    return provider().set(std::move(power));
}

}  // namespace platform
