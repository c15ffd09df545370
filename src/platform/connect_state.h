#pragma once

#include <QtGlobal>

namespace platform {

// Whether the connection being made on socket `descriptor` has already come
// to an end, made or refused, so that it can be settled now without waiting;
// false while it is still under way or for no socket at all.
bool connectAttemptEnded(qintptr descriptor);

}  // namespace platform
