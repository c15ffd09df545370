#include "site_check.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct THostPort {
    QString host;
    QHostAddress address;  // null for a name
    int port = -1;         // -1: none given
};

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "" (no port) or up to five digits of 0..65535; -2 when it is no port.
int readPort(QByteArrayView digits) {
    if (digits.isEmpty()) {
        return -1;
    }
    // Five digits keep toInt in range: "123456" fails here and "65536" fails below.
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -2;
    }
    const int port = digits.toInt();
    return port <= 65535 ? port : -2;
}

// Example: "[::1]:3210" gives address ::1 and port 3210, "localhost" gives the host with port -1,
// and "a:b:c" fails at the second colon.
std::optional<THostPort> splitHostPort(QByteArrayView text) {
    THostPort result;
    QByteArrayView portText;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0 || !result.address.setAddress(QString::fromLatin1(text.sliced(1, close - 1))) ||
            result.address.protocol() != QAbstractSocket::IPv6Protocol) {
            return std::nullopt;
        }
        const QByteArrayView rest = text.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':')) {
            return std::nullopt;
        }
        portText = rest.isEmpty() ? rest : rest.sliced(1);
    } else {
        const qsizetype colon = text.indexOf(':');
        if (colon >= 0 && text.sliced(colon + 1).contains(':')) {
            return std::nullopt;
        }
        const QByteArrayView name = colon < 0 ? text : text.first(colon);
        if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isNameChar)) {
            return std::nullopt;
        }
        result.host = QString::fromLatin1(name);
        QHostAddress address;
        // A name that reads as IPv4 fills address too, so checkHost allows it as an address.
        if (address.setAddress(result.host) && address.protocol() == QAbstractSocket::IPv4Protocol) {
            result.address = address;
        }
        portText = colon < 0 ? QByteArrayView() : text.sliced(colon + 1);
    }
    result.port = readPort(portText);
    if (result.port == -2) {
        return std::nullopt;
    }
    return result;
}

bool isThisComputersName(const QString& host, const QString& hostName) {
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // With an empty hostName, only "localhost" counts as this computer.
    return !hostName.isEmpty() && (host.compare(hostName, Qt::CaseInsensitive) == 0 ||
                                   host.compare(hostName + ".local"_L1, Qt::CaseInsensitive) == 0);
}

}  // namespace

TSiteVerdict checkHost(QByteArrayView host, const QString& hostName) {
    const std::optional<THostPort> parts = splitHostPort(host);
    if (!parts) {
        return TSiteVerdict::BadHost;
    }
    if (!parts->address.isNull() || isThisComputersName(parts->host, hostName)) {
        return TSiteVerdict::Allowed;
    }
    return TSiteVerdict::ForeignHost;
}

TSiteVerdict checkOrigin(QByteArrayView origin, const TThisServer& server) {
    const QByteArrayView scheme("http://");
    if (origin.size() <= scheme.size() || origin.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0) {
        return TSiteVerdict::ForeignOrigin;  // "null", https, a file...
    }
    const std::optional<THostPort> parts = splitHostPort(origin.sliced(scheme.size()));
    if (!parts || (parts->port < 0 ? 80 : parts->port) != server.port) {
        return TSiteVerdict::ForeignOrigin;
    }
    // An IPv4 address seen on the connection as ::ffff:a.b.c.d still equals its plain form.
    const bool ours = parts->address.isNull()
                          ? isThisComputersName(parts->host, server.hostName)
                          : parts->address.isEqual(server.address, QHostAddress::ConvertV4MappedToIPv4);
    return ours ? TSiteVerdict::Allowed : TSiteVerdict::ForeignOrigin;
}
