// Three ways to switch the display off, tried in this order: the X server's
// power saving (xset, where the server has it), GNOME's display settings and
// KDE's power management, both asked over the session bus. xset is skipped
// under Wayland, where it only reaches the compatibility server and leaves
// the display on.

#include "monitor_power.h"

#include "provider.h"
#include "xset_dpms.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

using Done = std::function<void(bool)>;

// Sends `message` on the session bus; acted when the desktop answered
// without an error.
void callBus(const QDBusMessage& message, Done done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 2000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         done(!call->isError());
                     });
}

void askGnome(Done done) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(u"org.gnome.Mutter.DisplayConfig"_s, u"/org/gnome/Mutter/DisplayConfig"_s,
                                       u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
    // Power save mode 3 is "off".
    message << u"org.gnome.Mutter.DisplayConfig"_s << u"PowerSaveMode"_s << QVariant::fromValue(QDBusVariant(3));
    callBus(message, std::move(done));
}

void askKde(Done done) {
    QDBusMessage message = QDBusMessage::createMethodCall(u"org.kde.kglobalaccel"_s, u"/component/org_kde_powerdevil"_s,
                                                          u"org.kde.kglobalaccel.Component"_s, u"invokeShortcut"_s);
    message << u"Turn Off Screen"_s;
    callBus(message, std::move(done));
}

}  // namespace

template <>
std::unique_ptr<MonitorPower> makeNative<MonitorPower>() {
    return std::make_unique<MonitorPowerChain>(std::vector<MonitorPowerChain::Way>{
        {u"xset"_s, switchOffByXset},
        {u"GNOME display settings"_s, askGnome},
        {u"KDE power management"_s, askKde},
    });
}

}  // namespace platform
