#pragma once

#include "device.h"

namespace emulator {

// A Zidoo player: JSON answers with a numeric "status" (200 for success),
// times in milliseconds, music and video status, keys, seek and openFile.
class ZidooDevice final : public Device {
public:
    enum class Mode { Idle, Video, Music };

    Family family() const override { return Family::Zidoo; }
    DeviceAnswer answer(const QByteArray& method, const QByteArray& target, const QByteArray& body) override;

    Mode mode();
    const PlaybackClock& playback() const { return m_playback; }
    PlaybackClock& playback() { return m_playback; }
    // Starts a video, or music for an audio file name.
    void openFile(const QString& path);

    QString model = QStringLiteral("Z9X");
    QString firmware = QStringLiteral("6.4.42");
    qint64 videoDurationMs = 5400000;
    qint64 musicDurationMs = 240000;
    int volume = 30;
    bool muted = false;
    bool standby = false;
    QString title;
    QString path;  // what plays: the video's path or the music's url

private:
    void settle();
    void pressKey(const QString& key);
    DeviceAnswer json(const QByteArray& pairs) const;

    Mode m_mode = Mode::Idle;
    PlaybackClock m_playback;
};

}  // namespace emulator
