#pragma once

#include "server_commands.h"

#include <functional>

class PadCommands;
class SwitchButton;

// The server's commands carried out on the main window, through the same
// roads as the pad: A_0AExecute for a key, the action itself for the volume
// steps, Send for the volume, the Random switch, and the media open.
class TWindowCommands final : public IServerCommands {
public:
    using MediaPlay = std::function<void(const QString& path)>;

    // `random` is the Settings tab's Random switch.
    TWindowCommands(PadCommands& commands, SwitchButton* random) : m_commands(commands), m_random(random) {}

    // The media open that "PLAY" with a path runs once the request is set
    // up in Settings; without one the path is only recorded there.
    void setMediaPlay(MediaPlay mediaPlay) { m_mediaPlay = std::move(mediaPlay); }

    void setRandom(const QString& value) override;
    void playPath(const QString& path) override;
    void padCommand(const QString& actionName) override;
    void executeAction(const QString& actionName) override;
    void setVolume(const QString& value) override;

private:
    PadCommands& m_commands;
    SwitchButton* m_random;
    MediaPlay m_mediaPlay;
};
