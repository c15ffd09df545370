#include "net_helpers.h"

#include "log_router.h"
#include "network_host.h"

using namespace Qt::StringLiterals;

namespace {

// Where the server name of a network path starts and ends; false without one.
bool serverBounds(const QString& path, qsizetype* begin, qsizetype* end) {
    const qsizetype start = path.indexOf(u"\\\\"_s);
    if (start < 0) {
        return false;
    }
    *begin = start + 2;
    *end = path.indexOf(u'\\', *begin);
    return *end >= 0;
}

}  // namespace

QString HostFromLink(const QString& path) {
    Add_Log(u"HostFromLink: "_s + path);
    qsizetype begin = 0;
    qsizetype end = 0;
    return serverBounds(path, &begin, &end) ? path.sliced(begin, end - begin) : QString();
}

QString smb_Url_Link(const QString& path) {
    Add_Log(u"smb_Url_Link: "_s + path);
    qsizetype begin = 0;
    qsizetype end = 0;
    return serverBounds(path, &begin, &end) ? path.sliced(end + 1) : QString();
}

QString Host2IP(const QString& hostName) {
    Add_Log(u"Host2IP: "_s + hostName);
    // The classic lookup takes at most 255 characters; a longer name is none.
    if (hostName.isEmpty() || hostName.size() > 255) {
        return {};
    }
    return platform::networkHost().lookupIPv4(hostName);
}

QString Get_Local_IP() { return platform::networkHost().localIPv4(); }
