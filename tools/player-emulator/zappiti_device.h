#pragma once

#include "device.h"

namespace emulator {

// A Zappiti player: "/remoteCmd?command=" keys and "/zpt?q=status", answered
// as "key:value," lists with "response_type" ("remote" for keys, the player
// state for the status). It also takes the Dune HD command paths that the
// program sends it, and answers them in its own form.
class ZappitiDevice final : public Device {
public:
    Family family() const override { return Family::Zappiti; }
    DeviceAnswer answer(const QByteArray& method, const QByteArray& target, const QByteArray& body) override;

    // "navigator", "file_playback" or "standby".
    QString playerState();
    const PlaybackClock& playback() const { return m_playback; }
    PlaybackClock& playback() { return m_playback; }
    void startPlayback(const QString& mediaUrl);

    QString model = QStringLiteral("Zappiti One 4K HDR");
    qint64 defaultDurationMs = 5400000;
    int volume = 40;
    bool muted = false;
    QString text;
    QString title;
    QString mediaUrl;

private:
    using Pairs = QList<QPair<QString, QString>>;

    void settle();
    void pressKey(const QString& key);
    void doDuneCommand(const RequestTarget& target);
    Pairs statusPairs();
    static DeviceAnswer list(const Pairs& pairs);

    QString m_playerState = QStringLiteral("navigator");
    PlaybackClock m_playback;
};

}  // namespace emulator
