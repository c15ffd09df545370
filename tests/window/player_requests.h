#pragma once

// Counting what an emulated player was asked, for the end-to-end window tests.

#include "player_emulator.h"

#include <QByteArray>

namespace fixture {

// How many request lines the player recorded that hold `part`.
inline int requests(const emulator::PlayerEmulator& player, const QByteArray& part) {
    int count = 0;
    for (const QByteArray& line : player.requestLines()) {
        count += line.contains(part) ? 1 : 0;
    }
    return count;
}

}  // namespace fixture
