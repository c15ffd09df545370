#pragma once

#include "helpers.h"

#include <QString>

// Pure pieces of the state display, kept apart from the window so that the
// rounding and the time text can be checked on their own.

// `position` as a percentage of `duration`, rounded half to even; 0 when
// either is unknown (a player reports -1 for that) or the duration is 0. Not
// limited to 0..100 above.
int Track_Percent(int position, int duration);

// Seconds as "mm:ss", or "hh:mm:ss" from one hour on. Each part shows its last
// two digits, so 100 hours and more lose their leading digits. A negative
// number is an unknown time: "--:--".
QString Sec_To_Time(int n);
