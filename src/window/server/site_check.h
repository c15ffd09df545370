#pragma once

#include <QByteArrayView>
#include <QHostAddress>
#include <QString>

// Who a request may come from. A program that drives QARN sends no Origin
// and names this computer in its Host; a web page in a browser always sends
// its Origin, and a page whose name was pointed at this computer (DNS
// rebinding) sends its own name as the Host. Neither may drive the player.

// This server as the connection reached it.
struct TThisServer {
    QHostAddress address;  // the address the connection came to
    quint16 port = 0;      // the port it came to
    QString hostName;      // this computer's host name
};

enum class TSiteVerdict {
    Allowed,
    BadHost,        // not "host[:port]" at all
    ForeignHost,    // a name that is not this computer's
    ForeignOrigin,  // a page of another site
};

// A Host header's value (or an absolute-form target's authority): any IP
// address, "localhost", or this computer's host name, plain or with
// ".local", letter case ignored, with or without a port.
TSiteVerdict checkHost(QByteArrayView host, const QString& hostName);

// An Origin header's value: only this server's own, "http://" and the
// address the connection came to (or one of the names above) and its port.
TSiteVerdict checkOrigin(QByteArrayView origin, const TThisServer& server);
