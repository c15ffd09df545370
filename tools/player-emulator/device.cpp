/*
 * Support pieces that each emulated device builds on. RequestTarget splits a raw target into a
 * decoded path and an ordered list of parameters. PlaybackClock derives the position from a base
 * position, an anchor time and a buffering deadline rather than ticking, so every reading is
 * computed from the `now` it is given. Device supplies that `now`, either from an installed clock
 * or from a steady clock. The free functions format answer bodies and derive file names from media
 * addresses.
 */
#include "device.h"

#include <QUrl>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace emulator {

// Only the part before the first "?" becomes the path. For example, "/cgi-bin/do?cmd=status&x"
// gives the path "/cgi-bin/do" and the pairs (cmd, status) and (x, ""). A "+" is not turned into a
// space. A target ending in "?" still yields one pair with an empty name and an empty value.
RequestTarget::RequestTarget(const QByteArray& target) {
    const qsizetype question = target.indexOf('?');
    path = QString::fromUtf8(QByteArray::fromPercentEncoding(question < 0 ? target : target.first(question)));
    if (question < 0) {
        return;
    }
    for (const QByteArray& pair : target.sliced(question + 1).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.first(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.sliced(equals + 1);
        params.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
}

// Duplicate names keep their order and only the first counts. An absent parameter and an empty one
// both give empty text; has() tells them apart.
QString RequestTarget::param(const QString& name) const {
    for (const auto& [key, value] : params) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool RequestTarget::has(const QString& name) const {
    return std::any_of(params.cbegin(), params.cend(), [&name](const auto& pair) { return pair.first == name; });
}

// The anchor is put at the end of buffering, so the position stays 0 until then. For example, with
// now 1000 and 500 ms of buffering the anchor is 1500, and at 1800 the position reads 300.
void PlaybackClock::start(qint64 now, qint64 durationMs, qint64 bufferingMs) {
    m_loaded = true;
    m_paused = false;
    m_durationMs = durationMs;
    m_basePositionMs = 0;
    m_bufferUntil = now + bufferingMs;
    m_anchor = m_bufferUntil;
}

// The current position is frozen into the base, so later readings return it unchanged until
// resume().
void PlaybackClock::pause(qint64 now) {
    if (m_loaded && !m_paused) {
        m_basePositionMs = positionMs(now);
        m_paused = true;
    }
}

void PlaybackClock::resume(qint64 now) {
    if (m_loaded && m_paused) {
        m_paused = false;
        // Resuming while still buffering does not let the position count before buffering ends.
        m_anchor = std::max(now, m_bufferUntil);
    }
}

// The target is clamped to [0, duration] and the pause state is kept; the new base counts from
// max(now, buffering end).
void PlaybackClock::seek(qint64 now, qint64 positionMs) {
    m_basePositionMs = std::clamp<qint64>(positionMs, 0, m_durationMs);
    m_anchor = std::max(now, m_bufferUntil);
}

qint64 PlaybackClock::positionMs(qint64 now) const {
    if (!m_loaded) {
        return 0;
    }
    if (m_paused || now < m_anchor) {
        return m_basePositionMs;
    }
    const qint64 played = m_basePositionMs + (now - m_anchor);
    // A looping clock wraps. With a duration of 5000 and a base of 0, 7200 ms after the anchor
    // reads 2200. A non-looping clock stops at the duration, which is what ended() compares
    // against.
    if (m_looping && m_durationMs > 0) {
        return played % m_durationMs;
    }
    return std::min(played, m_durationMs);
}

QString PlaybackClock::state(qint64 now) const {
    if (!m_loaded) {
        return u"stopped"_s;
    }
    if (m_paused) {
        return u"paused"_s;
    }
    return now < m_bufferUntil ? u"buffering"_s : u"playing"_s;
}

// An installed clock wins. The steady clock's epoch is arbitrary, so only differences between
// readings mean anything.
qint64 Device::now() const {
    if (m_clock) {
        return m_clock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DeviceAnswer notFound() { return {404, "text/plain; charset=utf-8", "Not Found\n", {}}; }

QByteArray xmlEscape(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

QByteArray jsonString(const QString& text) {
    QString out = u"\""_s;
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20) {
            out += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
        } else {
            out += c;
        }
    }
    return (out + u'"').toUtf8();
}

QString fileNameOf(const QString& url) {
    const qsizetype cut = std::max({url.lastIndexOf(u'/'), url.lastIndexOf(u'\\'), url.lastIndexOf(u':')});
    return url.sliced(cut + 1);
}

}  // namespace emulator
