#include "desktop_notice.h"

#include "provider.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;
// A service that does not answer in this time is taken for none.
constexpr int kCallTimeoutMs = 2000;

// The freedesktop notification service on the session bus.
class BusNotices final : public DesktopNotices {
public:
    bool show(const QString& summary, const QString& body) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return false;
        }
        const QDBusMessage capabilities = bus.call(
            QDBusMessage::createMethodCall(kService, kPath, kService, u"GetCapabilities"_s), QDBus::Block,
            kCallTimeoutMs);
        if (capabilities.type() != QDBusMessage::ReplyMessage) {
            return false;
        }
        // A service that reads markup in the body would take "<" and "&" of a
        // path for it.
        const bool markup = capabilities.arguments().value(0).toStringList().contains(u"body-markup"_s);
        QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, u"Notify"_s);
        notify << u"QARN"_s << uint(0) << QString() << summary << (markup ? body.toHtmlEscaped() : body)
               << QStringList() << QVariantMap() << int(-1);
        return bus.call(notify, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
    }
};

}  // namespace

template <>
std::unique_ptr<DesktopNotices> makeNative<DesktopNotices>() {
    return std::make_unique<BusNotices>();
}

}  // namespace platform
