#pragma once

#include "helpers.h"

#include <cmath>

// The symbols' arithmetic: every size is a whole number, rounded or cut
// exactly where the drawing says so.
namespace glyph_math {

// Nearest whole number, an exact half to the even neighbour.
inline int R(double x) { return Round_Half_Even(x); }
// The fraction dropped.
inline int T(double x) { return int(std::trunc(x)); }

}  // namespace glyph_math
