#pragma once

namespace platform {

// Raises this process's limit of open files towards `wanted` as far as the
// system allows and returns the limit now in force.
int raiseOpenFileLimit(int wanted);

}  // namespace platform
