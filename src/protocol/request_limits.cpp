#include "request_limits.h"

namespace {

TRequestLimits& limits() {
    static TRequestLimits instance;
    return instance;
}

}  // namespace

const TRequestLimits& requestLimits() { return limits(); }

void setRequestLimits(const TRequestLimits& newLimits) { limits() = newLimits; }

int timeoutForRoute(TReplyRoute route) {
    switch (route) {
        case rrDuneStatus:
        case rrZidooStatus:
        case rrZappitiStatus:
            return limits().probeTimeoutMs;
        case rrNone:
            return limits().pushTimeoutMs;
        default:
            return limits().commandTimeoutMs;
    }
}

int timeoutForCommand(TSendCommand nCommand) {
    switch (nCommand) {
        case cmLaunchShareUrl:
        case cmPlayFile:
        case cmPlayDvd:
        case cmPlayPlaylist:
        case cmPlayBluray:
        case cmPlayUrlPlaylist:
            return limits().openTimeoutMs;
        default:
            return limits().commandTimeoutMs;
    }
}
