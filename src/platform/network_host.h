#pragma once

#include <QString>
#include <memory>

namespace platform {

// The computer's own address and host-name lookup.
class NetworkHost {
public:
    virtual ~NetworkHost() = default;
    // One IPv4 address of this computer as dotted text, on which a server can
    // listen and whose first three numbers name the local network; empty when
    // the computer has none.
    virtual QString localIPv4() const = 0;
    // The first IPv4 address of `name` as dotted text (a dotted address comes
    // back as it is); empty when it does not resolve. Blocks until answered.
    virtual QString lookupIPv4(const QString& name) const = 0;
};

NetworkHost& networkHost();
std::unique_ptr<NetworkHost> setNetworkHost(std::unique_ptr<NetworkHost> host);

}  // namespace platform
