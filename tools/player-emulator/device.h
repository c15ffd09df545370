#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace emulator {

enum class Family { Dune, Zidoo, Zappiti };

// What a device answers to one request.
struct DeviceAnswer {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QByteArray extraHeaders;  // further header lines, "Name: value\r\n" each
};

// A request target split into its path and its decoded query parameters.
// Parameters are split at "&" first and then percent-decoded as UTF-8, so an
// encoded "%26" stays inside its value.
struct RequestTarget {
    QString path;
    QList<QPair<QString, QString>> params;

    explicit RequestTarget(const QByteArray& target);
    // The first parameter of that name, or the empty text.
    QString param(const QString& name) const;
    bool has(const QString& name) const;
};

// What plays: a position in milliseconds that advances in real time while
// playing, after an optional buffering phase. A looping clock starts again
// from the beginning at the end instead of ending.
class PlaybackClock {
public:
    // Kept across start(): it is how the device plays everything.
    void setLooping(bool looping) { m_looping = looping; }
    bool looping() const { return m_looping; }
    void start(qint64 now, qint64 durationMs, qint64 bufferingMs);
    void stop() { m_loaded = false; }
    void pause(qint64 now);
    void resume(qint64 now);
    void seek(qint64 now, qint64 positionMs);

    bool loaded() const { return m_loaded; }
    qint64 durationMs() const { return m_loaded ? m_durationMs : 0; }
    qint64 positionMs(qint64 now) const;
    // "stopped", "buffering", "playing" or "paused".
    QString state(qint64 now) const;
    bool isPlaying(qint64 now) const { return state(now) == QStringLiteral("playing"); }
    bool ended(qint64 now) const { return m_loaded && !m_looping && !m_paused && positionMs(now) >= m_durationMs; }

private:
    bool m_loaded = false;
    bool m_paused = false;
    bool m_looping = false;
    qint64 m_durationMs = 0;
    qint64 m_basePositionMs = 0;  // position at m_anchor
    qint64 m_anchor = 0;          // when the position last left m_basePositionMs
    qint64 m_bufferUntil = 0;
};

// One stand-in device: its state and the answers it gives.
class Device {
public:
    virtual ~Device() = default;
    virtual Family family() const = 0;
    virtual DeviceAnswer answer(const QByteArray& method, const QByteArray& target, const QByteArray& body) = 0;

    // Milliseconds of a steady clock; tests install one they move by hand.
    qint64 now() const;
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // How long a started playback buffers before it plays.
    void setBufferingMs(qint64 ms) { m_bufferingMs = ms; }
    qint64 bufferingMs() const { return m_bufferingMs; }

private:
    std::function<qint64()> m_clock;
    qint64 m_bufferingMs = 0;
};

// The answer to a path the device does not serve.
DeviceAnswer notFound();

// Writers for the answer forms.
QByteArray xmlEscape(const QString& text);
QByteArray jsonString(const QString& text);
// The last part of a media address after its last "/", "\" or ":".
QString fileNameOf(const QString& url);

}  // namespace emulator
