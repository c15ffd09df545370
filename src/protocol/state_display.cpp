/*
 * Turns a player's position and duration into the percent and time texts of the state display,
 * with no window involved.
 */
#include "state_display.h"

#include "helpers.h"

using namespace Qt::StringLiterals;

namespace {

// The last two characters of "0" and the number's digits.
QString twoDigits(int value) { return QString(u"0"_s + QString::number(value)).right(2); }

}  // namespace

int Track_Percent(int position, int duration) {
    if (duration <= 0 || position < 0) {
        return 0;
    }
    // For example, 1 of 8 seconds is 12.5, which rounds to 12.
    return Round_Half_Even(double(position) * 100.0 / double(duration));
}

QString Sec_To_Time(int n) {
    if (n < 0) {
        return u"--:--"_s;
    }
    const int h = n / 3600;
    if (h > 0) {
        n -= h * 3600;
    }
    const int m = n / 60;
    if (m > 0) {
        n -= m * 60;
    }
    // For example, 3725 seconds is 1 hour, 2 minutes and 5 seconds, shown as "01:02:05".
    const QString minutesAndSeconds = twoDigits(m) + u':' + twoDigits(n);
    return h > 0 ? twoDigits(h) + u':' + minutesAndSeconds : minutesAndSeconds;
}
