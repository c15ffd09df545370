#pragma once

// Counting what an emulated player was asked, for the end-to-end window tests.

#include "player_emulator.h"
#include "transport.h"

#include <QByteArray>
#include <QTest>

namespace fixture {

// How many request lines the player recorded that hold `part`.
inline int requests(const emulator::PlayerEmulator& player, const QByteArray& part) {
    int count = 0;
    for (const QByteArray& line : player.requestLines()) {
        count += line.contains(part) ? 1 : 0;
    }
    return count;
}

// The same count once none of the window's requests is in flight any more:
// every request the window had started has reached the player by then (its
// answer has been handled), and one it never started cannot come later. A
// wrong count thus fails as soon as the window is quiet, not at a time-out.
// -1 when the window did not get quiet within `ms`.
inline int requestsOnceQuiet(const emulator::PlayerEmulator& player, const QByteArray& part, int ms) {
    if (!QTest::qWaitFor([]() { return QTest::currentTestFailed() || pendingRequestCount() == 0; }, ms) ||
        QTest::currentTestFailed()) {
        return -1;
    }
    return requests(player, part);
}

}  // namespace fixture
