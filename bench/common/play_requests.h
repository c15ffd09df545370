#pragma once

#include "player_emulator.h"

#include <algorithm>

// The play key's requests among those an emulated Dune HD player recorded.
inline bool isPlay(const emulator::RecordedRequest& request) {
    return request.requestLine.contains("ir_code=B748BF00");
}

inline int playRequests(const emulator::PlayerEmulator& player) {
    const QList<emulator::RecordedRequest> requests = player.requests();
    return int(std::count_if(requests.begin(), requests.end(), isPlay));
}

// When the latest play request had arrived in full.
inline qint64 lastPlayArrival(const emulator::PlayerEmulator& player) {
    const QList<emulator::RecordedRequest> requests = player.requests();
    const auto last = std::find_if(requests.rbegin(), requests.rend(), isPlay);
    return last == requests.rend() ? 0 : last->receivedNs;
}
