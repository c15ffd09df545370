/*
 * Emulates a Zappiti player over HTTP GET, answering in "key:value," lines. The state is one
 * string (navigator, file_playback or standby) plus a PlaybackClock. answer() routes each request
 * by path: remote keys go to pressKey, Dune-style commands go to doDuneCommand, and status
 * requests go to statusPairs. Every reader of the state calls settle() first, so playback that
 * ended since the last request shows as navigator.
 */
#include "zappiti_device.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace emulator {

// Moves the state forward on demand: once the clock reports the playback ended at the current
// time, it stops the clock and returns to navigator.
void ZappitiDevice::settle() {
    if (m_playerState == u"file_playback"_s && m_playback.ended(now())) {
        m_playback.stop();
        m_playerState = u"navigator"_s;
    }
}

QString ZappitiDevice::playerState() {
    settle();
    return m_playerState;
}

// The title is the file name taken from the URL, and the clock starts with defaultDurationMs and
// the current buffering delay.
void ZappitiDevice::startPlayback(const QString& url) {
    mediaUrl = url;
    title = fileNameOf(url);
    m_playerState = u"file_playback"_s;
    m_playback.start(now(), defaultDurationMs, bufferingMs());
}

// The power, sleep and wakeup keys are checked before the standby test, so they still work in
// standby while every other key is ignored there. Wakeup does not stop the clock.
void ZappitiDevice::pressKey(const QString& key) {
    const qint64 t = now();
    if (key == u"KEYCODE_POWER"_s) {
        m_playback.stop();
        m_playerState = m_playerState == u"standby"_s ? u"navigator"_s : u"standby"_s;
    } else if (key == u"KEYCODE_SLEEP"_s) {
        m_playback.stop();
        m_playerState = u"standby"_s;
    } else if (key == u"KEYCODE_WAKEUP"_s) {
        m_playerState = u"navigator"_s;
    } else if (m_playerState == u"standby"_s) {
        return;
    } else if (key == u"KEYCODE_VOLUME_UP"_s) {
        // The volume moves in steps of 2 and stays within 0 to 100, so 99 goes up to 100.
        volume = std::min(100, volume + 2);
    } else if (key == u"KEYCODE_VOLUME_DOWN"_s) {
        volume = std::max(0, volume - 2);
    } else if (key == u"KEYCODE_VOLUME_MUTE"_s) {
        muted = !muted;
    } else if (key == u"KEYCODE_MEDIA_PLAY_PAUSE"_s) {
        // Any clock state other than "paused" pauses, so this key toggles between the two.
        if (m_playback.state(t) == u"paused"_s) {
            m_playback.resume(t);
        } else {
            m_playback.pause(t);
        }
    } else if (key == u"KEYCODE_BACK"_s && m_playerState == u"file_playback"_s) {
        m_playback.stop();
        m_playerState = u"navigator"_s;
    }
}

// Only runs when the player is not in standby. The volume and position parameters are read
// independently, and each is applied only if it parses.
void ZappitiDevice::doDuneCommand(const RequestTarget& target) {
    const QString cmd = target.param(u"cmd"_s);
    if (cmd == u"set_playback_state"_s) {
        bool ok = false;
        const int newVolume = target.param(u"volume"_s).toInt(&ok);
        if (ok) {
            // A volume outside the range is clamped, so 150 becomes 100.
            volume = std::clamp(newVolume, 0, 100);
        }
        const qint64 position = target.param(u"position"_s).toLongLong(&ok);
        if (ok) {
            // The position arrives in seconds and the clock takes milliseconds, so position=90
            // seeks to 90000.
            m_playback.seek(now(), position * 1000);
        }
    } else if (cmd == u"set_text"_s) {
        text = target.param(u"text"_s);
    } else if (cmd == u"main_screen"_s || cmd == u"black_screen"_s) {
        m_playback.stop();
        m_playerState = u"navigator"_s;
    } else if (cmd.startsWith(u"start_"_s) || cmd == u"launch_media_url"_s) {
        startPlayback(target.param(u"media_url"_s));
    }
}

// The playback fields appear only during file_playback. Times are integer-divided down to whole
// seconds, so 95500 ms is reported as "95".
ZappitiDevice::Pairs ZappitiDevice::statusPairs() {
    settle();
    const qint64 t = now();
    Pairs pairs = {{u"response_type"_s, m_playerState}, {u"model"_s, model}};
    if (m_playerState == u"file_playback"_s) {
        pairs += {{u"playback_state"_s, m_playback.state(t)},
                  {u"title"_s, title},
                  {u"position"_s, QString::number(m_playback.positionMs(t) / 1000)},
                  {u"duration"_s, QString::number(m_playback.durationMs() / 1000)}};
    }
    pairs += {{u"volume"_s, QString::number(volume)}, {u"mute"_s, muted ? u"1"_s : u"0"_s}};
    return pairs;
}

// Each pair becomes "key:value,\n". Ampersands are escaped and commas become spaces, so "a,b&c"
// turns into "a b&amp;c".
DeviceAnswer ZappitiDevice::list(const Pairs& pairs) {
    DeviceAnswer answer;
    for (const auto& [key, value] : pairs) {
        // A comma inside a value would end it early.
        QString clean = value;
        clean.replace(u'&', u"&amp;"_s).replace(u',', u' ');
        answer.body += (key + u':' + clean + u",\n"_s).toUtf8();
    }
    return answer;
}

DeviceAnswer ZappitiDevice::answer(const QByteArray& method, const QByteArray& rawTarget, const QByteArray& body) {
    Q_UNUSED(body);
    const RequestTarget target(rawTarget);
    if (method != "GET") {
        return notFound();
    }
    // The key is pressed and echoed back with result "ok", even when pressKey ignored it.
    if (target.path == u"/remoteCmd"_s) {
        const QString key = target.param(u"command"_s);
        pressKey(key);
        return list({{u"response_type"_s, u"remote"_s}, {u"command"_s, key}, {u"result"_s, u"ok"_s}});
    }
    if (target.path == u"/zpt"_s && target.param(u"q"_s) == u"status"_s) {
        return list(statusPairs());
    }
    if (target.path == u"/cgi-bin/do"_s) {
        // get_text is answered even in standby. Any other /cgi-bin/do command is skipped in
        // standby, but the status is still returned.
        if (target.param(u"cmd"_s) == u"get_text"_s) {
            return list({{u"response_type"_s, playerState()}, {u"text"_s, text}});
        }
        if (playerState() != u"standby"_s) {
            doDuneCommand(target);
        }
        return list(statusPairs());
    }
    return notFound();
}

}  // namespace emulator
