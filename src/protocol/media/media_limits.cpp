/*
 * Keeps one process-wide TMediaLimits, created on first use. setMediaLimits overwrites it whole,
 * and mediaLimits reads it.
 */
#include "media_limits.h"

namespace {

TMediaLimits& limits() {
    static TMediaLimits instance;
    return instance;
}

}  // namespace

const TMediaLimits& mediaLimits() { return limits(); }

void setMediaLimits(const TMediaLimits& newLimits) { limits() = newLimits; }
