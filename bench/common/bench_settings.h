#pragma once

#include "settings.h"
#include "win_restorer.h"

#include <QString>

#include <memory>

// The window's settings restored from the throw-away file `ini`, with the
// player list `players` ("entry|entry|") and `active` as the active player.
inline void useThrowAwaySettings(const QString& ini, const QString& players, const QString& active) {
    const STWhatSave what = TWhatSave::size | TWhatSave::location | TWhatSave::state;
    WinRestorer = std::make_unique<TWinRestorer>(ini, what);
    Settings = WinRestorer->Restore(nullptr, what);
    Settings.s_Players = players;
    Settings.s_ActivePlayer = active;
}
