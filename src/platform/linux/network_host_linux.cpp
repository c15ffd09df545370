#include "network_host.h"

#include "provider.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace platform {
namespace {

class LinuxNetworkHost final : public NetworkHost {
public:
    // The first IPv4 address of an interface that is up, not the loopback and
    // not link-local: the one a network's other machines can reach. The
    // variable QARN_TEST_LOCAL_IP, when set, names a loopback address to take
    // instead (any other value gives no address).
    QString localIPv4() const override {
        // Tests and the demo keep a separate qarn process on loopback.
        const QString forced = qEnvironmentVariable("QARN_TEST_LOCAL_IP");
        if (!forced.isEmpty()) {
            const QHostAddress address(forced);
            return address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback() ? address.toString()
                                                                                               : QString();
        }
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& interface : interfaces) {
            const auto flags = interface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
                flags.testFlag(QNetworkInterface::IsLoopBack)) {
                continue;
            }
            for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
                const QHostAddress address = entry.ip();
                if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() &&
                    !address.isLinkLocal()) {
                    return address.toString();
                }
            }
        }
        return {};
    }

    QString lookupIPv4(const QString& name) const override {
        QHostAddress literal;
        if (literal.setAddress(name) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
            return literal.toString();
        }
        const QHostInfo info = QHostInfo::fromName(name);
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                return address.toString();
            }
        }
        return {};
    }
};

}  // namespace

template <>
std::unique_ptr<NetworkHost> makeNative<NetworkHost>() {
    return std::make_unique<LinuxNetworkHost>();
}

}  // namespace platform
