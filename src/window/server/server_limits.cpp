/*
 * One shared TServerLimits, built with its defaults on first use; setServerLimits replaces it
 * whole.
 */
#include "server_limits.h"

namespace {

TServerLimits& limits() {
    static TServerLimits instance;
    return instance;
}

}  // namespace

const TServerLimits& serverLimits() { return limits(); }

void setServerLimits(const TServerLimits& newLimits) { limits() = newLimits; }
