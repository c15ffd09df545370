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

}  // namespace

template <>
std::unique_ptr<MonitorPower> makeNative<MonitorPower>() {
    return std::make_unique<XsetMonitorPower>();
}

}  // namespace platform
