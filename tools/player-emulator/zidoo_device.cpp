/*
 * Emulates a Zidoo player's HTTP GET API with JSON bodies that carry a numeric "status". The state
 * is a Mode (idle, video or music) plus a PlaybackClock. answer() settles once and then dispatches
 * by path to key handling, status reports, seeking or openFile. The status and seek routes act
 * only when the current mode matches their video or music path. Times are in milliseconds
 * throughout.
 */
#include "zidoo_device.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace emulator {
namespace {

// A body fragment without braces; json() adds them, so kOk is joined to further fields with a
// leading comma.
const QByteArray kOk = "\"status\":200";
// Not 200 and not 0: the answer of a player that plays nothing of that kind.
const QByteArray kNothingPlays = "\"status\":-1,\"msg\":\"nothing playing\"";

// Looks at the text after the last dot, ignoring case, so "Song.FLAC" counts as audio. A name with
// no dot is compared whole.
bool isAudioFile(const QString& name) {
    static const QStringList kAudio = {u"mp3"_s, u"flac"_s, u"wav"_s, u"m4a"_s, u"ogg"_s, u"aac"_s, u"ape"_s, u"dsf"_s};
    return kAudio.contains(name.section(u'.', -1).toLower());
}

QByteArray boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

// Any playing mode falls back to Idle once the clock reports the end at the current time.
void ZidooDevice::settle() {
    if (m_mode != Mode::Idle && m_playback.ended(now())) {
        m_playback.stop();
        m_mode = Mode::Idle;
    }
}

ZidooDevice::Mode ZidooDevice::mode() {
    settle();
    return m_mode;
}

// The extension picks both the mode and the duration: "a.flac" gives Music with musicDurationMs
// (240000), and anything else gives Video with videoDurationMs.
void ZidooDevice::openFile(const QString& filePath) {
    path = filePath;
    title = fileNameOf(filePath);
    m_mode = isAudioFile(filePath) ? Mode::Music : Mode::Video;
    m_playback.start(now(), m_mode == Mode::Music ? musicDurationMs : videoDurationMs, bufferingMs());
}

// Standby only sets the flag and stops playback. PowerOn only clears the flag, and other keys are
// handled whether or not it is set. Play and pause go to the clock without checking the mode.
void ZidooDevice::pressKey(const QString& key) {
    const qint64 t = now();
    if (key == u"Key.PowerOn.Standby"_s || key == u"Key.PowerOn.Poweroff"_s) {
        standby = true;
        m_playback.stop();
        m_mode = Mode::Idle;
    } else if (key == u"Key.PowerOn"_s) {
        standby = false;
    } else if (key == u"Key.VolumeUp"_s) {
        volume = std::min(100, volume + 1);
    } else if (key == u"Key.VolumeDown"_s) {
        volume = std::max(0, volume - 1);
    } else if (key == u"Key.Mute"_s) {
        muted = !muted;
    } else if (key == u"Key.MediaPlay"_s) {
        m_playback.resume(t);
    } else if (key == u"Key.MediaPause"_s) {
        m_playback.pause(t);
    } else if (key == u"Key.MediaStop"_s || key == u"Key.Back"_s) {
        m_playback.stop();
        m_mode = Mode::Idle;
    } else if (key == u"Key.MediaForward"_s) {
        // Skips 30 s from the current position. Going backward from 10000 ms asks the clock to
        // seek to -20000.
        m_playback.seek(t, m_playback.positionMs(t) + 30000);
    } else if (key == u"Key.MediaBackward"_s) {
        m_playback.seek(t, m_playback.positionMs(t) - 30000);
    }
}

// Always HTTP 200 with a JSON content type; the failure is carried in the body's "status" field.
DeviceAnswer ZidooDevice::json(const QByteArray& pairs) const {
    return {200, "application/json; charset=utf-8", '{' + pairs + '}', {}};
}

DeviceAnswer ZidooDevice::answer(const QByteArray& method, const QByteArray& rawTarget, const QByteArray& body) {
    Q_UNUSED(body);
    const RequestTarget target(rawTarget);
    if (method != "GET") {
        return notFound();
    }
    // Settling once, with one timestamp, lets every branch see the same mode, and within one
    // answer isPlaying and position agree.
    settle();
    const qint64 t = now();
    if (target.path == u"/ZidooControlCenter/getModel"_s) {
        return json(kOk + ",\"model\":" + jsonString(model) + ",\"firmware\":" + jsonString(firmware) +
                    ",\"language\":\"en\"");
    }
    if (target.path == u"/ZidooControlCenter/RemoteControl/sendkey"_s) {
        pressKey(target.param(u"key"_s));
        return json(kOk + ",\"msg\":\"success\"");
    }
    if (target.path == u"/ZidooMusicControl/getPlayStatus"_s) {
        // Music status with no music playing still reports 200 with isPlay false, while the video
        // route answers kNothingPlays instead.
        if (m_mode != Mode::Music) {
            return json(kOk + ",\"isPlay\":false");
        }
        return json(kOk + ",\"isPlay\":true,\"music\":{\"title\":" + jsonString(title) +
                    ",\"url\":" + jsonString(path) + "},\"state\":{\"playing\":" + boolText(m_playback.isPlaying(t)) +
                    ",\"position\":" + QByteArray::number(m_playback.positionMs(t)) + ",\"duration\":" +
                    QByteArray::number(m_playback.durationMs()) + "},\"volume\":" + QByteArray::number(volume));
    }
    if (target.path == u"/ZidooVideoPlay/getPlayStatus"_s) {
        if (m_mode != Mode::Video) {
            return json(kNothingPlays);
        }
        return json(kOk + ",\"video\":{\"status\":" + (m_playback.isPlaying(t) ? "1" : "0") +
                    ",\"currentPosition\":" + QByteArray::number(m_playback.positionMs(t)) +
                    ",\"duration\":" + QByteArray::number(m_playback.durationMs()) + ",\"path\":" + jsonString(path) +
                    ",\"title\":" + jsonString(title) + '}');
    }
    if (target.path == u"/ZidooVideoPlay/seekTo"_s || target.path == u"/ZidooMusicControl/seekTo"_s) {
        // The path prefix picks the mode the seek needs. The "positon" parameter is taken as
        // milliseconds as it is, and a mode mismatch or an unparsable value both answer
        // kNothingPlays.
        const Mode wanted = target.path.startsWith(u"/ZidooVideoPlay"_s) ? Mode::Video : Mode::Music;
        bool ok = false;
        const qint64 position = target.param(u"positon"_s).toLongLong(&ok);
        if (m_mode != wanted || !ok) {
            return json(kNothingPlays);
        }
        m_playback.seek(t, position);
        return json(kOk);
    }
    if (target.path == u"/ZidooFileControl/openFile"_s) {
        const QString file = target.param(u"path"_s);
        // An empty or absent path is refused before openFile, so the current mode and playback
        // stay as they were.
        if (file.isEmpty()) {
            return json("\"status\":-1,\"msg\":\"path is missing\"");
        }
        openFile(file);
        return json(kOk);
    }
    return notFound();
}

}  // namespace emulator
