/*
 * Keeps one process-wide TRequestLimits, made on first use and replaced whole by setRequestLimits.
 * From it the code derives the discovery scan's probe bound, the open-file limit the scan asks
 * for, and each request's time-out by route or command.
 */
#include "request_limits.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kProbesPerAddress = 4;
constexpr int kLeastSpareFiles = 128;

// An eighth of the open-file limit is kept aside, at least 128: 1024 keeps 128, and 4096 keeps
// 512.
int spareFiles(int openFiles) { return std::max(kLeastSpareFiles, openFiles / 8); }

TRequestLimits& limits() {
    static TRequestLimits instance;
    return instance;
}

}  // namespace

const TRequestLimits& requestLimits() { return limits(); }

void setRequestLimits(const TRequestLimits& newLimits) { limits() = newLimits; }

int discoveryProbeBound(int openFiles) {
    const int left = openFiles - spareFiles(openFiles);
    // With 1024 files this gives 1024 - 128 = 896 probes, under the default ceiling. A tiny limit
    // still yields 4.
    return std::max(kProbesPerAddress, std::min(left, limits().maxDiscoveryProbesInFlight));
}

int discoveryFilesWanted() {
    // The smallest limit whose eighth left aside still leaves the ceiling.
    const qint64 ceiling = std::max(limits().maxDiscoveryProbesInFlight, kProbesPerAddress);
    // (ceiling*8+6)/7 rounds ceiling*8/7 up. For 16384 it gives 18725, and 18725 - 18725/8 = 16385
    // still covers the ceiling.
    const qint64 wanted = std::max(ceiling + kLeastSpareFiles, (ceiling * 8 + 6) / 7);
    return int(std::min<qint64>(wanted, INT_MAX));
}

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
