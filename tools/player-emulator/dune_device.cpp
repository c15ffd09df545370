/*
 * Emulates a Dune player behind GET /cgi-bin/do, dispatching on the cmd parameter. It keeps a
 * player-state word next to a PlaybackClock. settle() runs before states are read: it turns a
 * finished, non-looping playback into "black_screen" or "navigator". Every command answers through
 * reply(), which writes the same ordered parameter list as XML, or as JSON when result_syntax
 * starts with "json". Failures go through the same path with command_status "failed".
 */
#include "dune_device.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace emulator {

// The end of playback is noticed lazily, only when something asks. A looping clock never ends, so
// it stays in file_playback.
void DuneDevice::settle() {
    if (m_playerState == u"file_playback"_s && m_playback.ended(now())) {
        m_playback.stop();
        m_playerState = m_blackAfterPlayback ? u"black_screen"_s : u"navigator"_s;
    }
}

QString DuneDevice::playerState() {
    settle();
    return m_playerState;
}

// Gives empty text outside file_playback rather than the clock's "stopped".
QString DuneDevice::playbackState() {
    settle();
    return m_playerState == u"file_playback"_s ? m_playback.state(now()) : QString();
}

// Whole seconds, truncated: 1999 ms reads as 1.
qint64 DuneDevice::positionSeconds() { return m_playback.positionMs(now()) / 1000; }

void DuneDevice::startPlayback(const QString& url, qint64 durationSeconds) {
    mediaUrl = url;
    caption = fileNameOf(url);
    // The extension is cut only when the dot is not the first character, so "a.b.mkv" becomes
    // "a.b" while ".mkv" stays whole.
    const qsizetype dot = caption.lastIndexOf(u'.');
    if (dot > 0) {
        caption.truncate(dot);
    }
    m_playerState = u"file_playback"_s;
    m_playback.start(now(), durationSeconds * 1000, bufferingMs());
}

DuneDevice::Params DuneDevice::stateParams() {
    settle();
    Params params = {{u"command_status"_s, u"ok"_s},
                     {u"protocol_version"_s, QString::number(protocolVersion)},
                     {u"player_state"_s, m_playerState}};
    // The playback fields appear only during file_playback. The speed is 256 while playing and 0
    // while buffering or paused.
    if (m_playerState == u"file_playback"_s) {
        params += {{u"playback_state"_s, m_playback.state(now())},
                   {u"playback_speed"_s, m_playback.isPlaying(now()) ? u"256"_s : u"0"_s},
                   {u"playback_duration"_s, QString::number(m_playback.durationMs() / 1000)},
                   {u"playback_position"_s, QString::number(positionSeconds())},
                   {u"playback_is_buffering"_s, m_playback.state(now()) == u"buffering"_s ? u"1"_s : u"0"_s},
                   {u"playback_url"_s, mediaUrl},
                   {u"playback_caption"_s, caption}};
    }
    params += {{u"playback_volume"_s, QString::number(volume)},
               {u"playback_mute"_s, QString::number(mute)},
               {u"product_id"_s, productId},
               {u"product_name"_s, productName},
               {u"firmware_version"_s, firmwareVersion}};
    return params;
}

// XML writes every pair in order, status included. JSON moves command_status to the end so that
// every other line can end with a comma. A params list without command_status writes an empty
// status.
DeviceAnswer DuneDevice::reply(const Params& params, bool json, bool withUiState) const {
    DeviceAnswer answer;
    if (!json) {
        answer.contentType = "text/xml; charset=utf-8";
        answer.body = "<?xml version=\"1.0\" ?>\n<command_result>\n";
        for (const auto& [name, value] : params) {
            answer.body += "    <param name=\"" + xmlEscape(name) + "\" value=\"" + xmlEscape(value) + "\"/>\n";
        }
        answer.body += "</command_result>\n";
        return answer;
    }
    // Every pair ends with a comma: the status pair, which nobody reads, goes last.
    answer.contentType = "application/json; charset=utf-8";
    answer.body = "{\n";
    QString status;
    for (const auto& [name, value] : params) {
        if (name == u"command_status"_s) {
            status = value;
            continue;
        }
        answer.body += "    " + jsonString(name) + ": " + jsonString(value) + ",\n";
    }
    if (withUiState) {
        answer.body += "    \"ui_state\": {\"screen\": " + jsonString(m_playerState) + ", \"osd_visible\": \"0\"},\n";
    }
    answer.body += "    \"command_status\": " + jsonString(status) + "\n}\n";
    return answer;
}

// playerState() settles first, so a failure reports the state after any finished playback.
DeviceAnswer DuneDevice::failure(const QString& kind, const QString& description, bool json) {
    Params params = {{u"command_status"_s, u"failed"_s},
                     {u"error_kind"_s, kind},
                     {u"error_description"_s, description},
                     {u"protocol_version"_s, QString::number(protocolVersion)},
                     {u"player_state"_s, playerState()}};
    return reply(params, json);
}

void DuneDevice::pressKey(const QString& code) {
    // Codes are compared uppercase without spaces, so "bc 43 bf 00" matches.
    const QString key = code.toUpper().remove(u' ');
    if (key == u"BC43BF00"_s) {  // power
        m_playback.stop();
        // Power toggles between standby and navigator and stops playback in both directions.
        m_playerState = m_playerState == u"standby"_s ? u"navigator"_s : u"standby"_s;
        return;
    }
    // In standby every key except power is ignored.
    if (m_playerState == u"standby"_s) {
        return;
    }
    const qint64 t = now();
    if (key == u"AD52BF00"_s) {
        // Volume moves in steps of 5 within 0..100. This key, the next one and the mute toggle
        // work outside playback too; the remaining keys act only during file_playback.
        volume = std::min(100, volume + 5);
    } else if (key == u"AC53BF00"_s) {
        volume = std::max(0, volume - 5);
    } else if (key == u"B946BF00"_s) {
        mute = mute == 0 ? 1 : 0;
    } else if (m_playerState != u"file_playback"_s) {
        return;
    } else if (key == u"B748BF00"_s) {  // play / pause
        // While buffering the state is "buffering", not "paused", so this key pauses.
        if (m_playback.state(t) == u"paused"_s) {
            m_playback.resume(t);
        } else {
            m_playback.pause(t);
        }
    } else if (key == u"E619BF00"_s || key == u"FB04BF00"_s) {  // stop, return
        m_playback.stop();
        m_playerState = m_blackAfterPlayback ? u"black_screen"_s : u"navigator"_s;
    } else if (key == u"E31CBF00"_s) {  // previous: back to the start
        m_playback.seek(t, 0);
    }
}

// Each parameter is applied only when present and parseable. For example, volume=150 becomes 100,
// and an empty volume leaves it unchanged. The position is in seconds and is ignored outside
// file_playback.
void DuneDevice::setPlaybackState(const RequestTarget& target) {
    bool ok = false;
    const int newVolume = target.param(u"volume"_s).toInt(&ok);
    if (ok) {
        volume = std::clamp(newVolume, 0, 100);
    }
    const qint64 position = target.param(u"position"_s).toLongLong(&ok);
    if (ok && m_playerState == u"file_playback"_s) {
        m_playback.seek(now(), position * 1000);
    }
    if (target.has(u"mute"_s)) {
        // Any mute value other than "1", including an empty one, unmutes.
        mute = target.param(u"mute"_s) == u"1"_s ? 1 : 0;
    }
}

DeviceAnswer DuneDevice::answer(const QByteArray& method, const QByteArray& rawTarget, const QByteArray& body) {
    Q_UNUSED(body);
    const RequestTarget target(rawTarget);
    if (method != "GET" || target.path != u"/cgi-bin/do"_s) {
        return notFound();
    }
    settle();
    // A result_syntax such as "json" or "json_compact" both select JSON; anything else, or its
    // absence, gives XML.
    const bool json = target.param(u"result_syntax"_s).startsWith(u"json"_s);
    const QString cmd = target.param(u"cmd"_s);
    if (cmd == u"status"_s) {
        return reply(stateParams(), json);
    }
    if (cmd == u"ui_state"_s) {
        // ui_state exists only from protocol version 5 on; it adds the screen object to the status
        // reply.
        if (protocolVersion <= 4) {
            return failure(u"unknown_command"_s, u"Unknown command: ui_state"_s, json);
        }
        return reply(stateParams(), json, true);
    }
    if (cmd == u"get_text"_s || cmd == u"set_text"_s) {
        // The text commands fail in standby or when textAvailable is off. set_text answers with
        // the full status, get_text with just the text.
        if (!textAvailable || m_playerState == u"standby"_s) {
            return failure(u"operation_failed"_s, u"text not available"_s, json);
        }
        if (cmd == u"set_text"_s) {
            text = target.param(u"text"_s);
            return reply(stateParams(), json);
        }
        return reply({{u"command_status"_s, u"ok"_s}, {u"text"_s, text}}, json);
    }
    // ir_code and standby are checked before the standby test, so they still work in standby,
    // where every later command fails.
    if (cmd == u"ir_code"_s) {
        pressKey(target.param(u"ir_code"_s));
    } else if (cmd == u"standby"_s) {
        m_playback.stop();
        m_playerState = u"standby"_s;
    } else if (m_playerState == u"standby"_s) {
        return failure(u"operation_failed"_s, u"player is in standby"_s, json);
    } else if (cmd == u"set_playback_state"_s) {
        setPlaybackState(target);
    } else if (cmd == u"black_screen"_s) {
        m_playback.stop();
        m_playerState = u"black_screen"_s;
    } else if (cmd == u"main_screen"_s) {
        m_playback.stop();
        m_playerState = u"navigator"_s;
    } else if (cmd == u"launch_media_url"_s || cmd == u"start_file_playback"_s || cmd == u"start_dvd_playback"_s ||
               cmd == u"start_bluray_playback"_s || cmd == u"start_playlist_playback"_s) {
        const QString url = target.param(u"media_url"_s);
        if (url.isEmpty()) {
            return failure(u"invalid_parameters"_s, u"media_url is missing"_s, json);
        }
        // black_screen=1 decides which screen follows the end of this playback; it is read afresh
        // on each start.
        m_blackAfterPlayback = target.param(u"black_screen"_s) == u"1"_s;
        startPlayback(url, defaultDurationSeconds);
    } else {
        return failure(u"unknown_command"_s, u"Unknown command: "_s + cmd, json);
    }
    // Successful commands answer with the status as it stands after the change.
    return reply(stateParams(), json);
}

}  // namespace emulator
