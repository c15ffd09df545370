#include "request_limits.h"

namespace {

TRequestLimits& limits() {
    static TRequestLimits instance;
    return instance;
}

}  // namespace

const TRequestLimits& requestLimits() { return limits(); }

void setRequestLimits(const TRequestLimits& newLimits) { limits() = newLimits; }

int timeoutForRoute(int route) {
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

int timeoutForCommand(int nCommand) {
    switch (nCommand) {
        case 61:
        case 100:
        case 102:
        case 103:
        case 104:
        case 105:
            return limits().openTimeoutMs;
        default:
            return limits().commandTimeoutMs;
    }
}
