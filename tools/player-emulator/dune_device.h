#pragma once

#include "device.h"

namespace emulator {

// A Dune HD player: "/cgi-bin/do?cmd=..." requests, answered with XML
// parameter elements, or with JSON (string values) for "result_syntax=json".
// Protocol versions above 4 know "ui_state".
class DuneDevice final : public Device {
public:
    Family family() const override { return Family::Dune; }
    DeviceAnswer answer(const QByteArray& method, const QByteArray& target, const QByteArray& body) override;

    // "navigator", "file_playback", "standby" or "black_screen".
    QString playerState();
    // "playing", "paused", "stopped" or "buffering"; empty outside file playback.
    QString playbackState();
    qint64 positionSeconds();
    const PlaybackClock& playback() const { return m_playback; }
    PlaybackClock& playback() { return m_playback; }
    void startPlayback(const QString& mediaUrl, qint64 durationSeconds);

    int protocolVersion = 6;
    QString productId = QStringLiteral("tv175u");
    QString productName = QStringLiteral("Dune HD Pro 4K II");
    QString firmwareVersion = QStringLiteral("240221_0200_r24");
    qint64 defaultDurationSeconds = 5400;
    int volume = 50;  // 0..100
    int mute = 0;
    QString text;               // the on-screen text field
    bool textAvailable = true;  // whether a text field is shown for set_text/get_text
    QString mediaUrl;
    QString caption;

private:
    using Params = QList<QPair<QString, QString>>;

    void settle();
    Params stateParams();
    DeviceAnswer reply(const Params& params, bool json, bool withUiState = false) const;
    DeviceAnswer failure(const QString& kind, const QString& description, bool json);
    void pressKey(const QString& code);
    void setPlaybackState(const RequestTarget& target);

    QString m_playerState = QStringLiteral("navigator");
    bool m_blackAfterPlayback = false;
    PlaybackClock m_playback;
};

}  // namespace emulator
