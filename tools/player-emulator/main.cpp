// player-emulator: stands in for a Dune HD, Zidoo or Zappiti player on a
// loopback address and prints every request line as it arrives.

#include "dune_device.h"
#include "player_emulator.h"
#include "zappiti_device.h"
#include "zidoo_device.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Reports a usage or startup error on stderr and ends the process with exit status 2, so no
// emulator starts.
[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "player-emulator: %s\n", qUtf8Printable(message));
    std::exit(2);
}

// Splits at the last colon, so an IPv6 literal such as "[::1]:8080" keeps its inner colons; the
// brackets are then stripped. Any of these gives false: text without a colon or with nothing
// before it, a port that is not a number or is above 65535, or a host that is not a literal
// address (a name fails setAddress). Port 0 passes. Whether the address is loopback is checked
// later by PlayerEmulator::listen.
bool parseListen(const QString& text, QHostAddress* address, quint16* port) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return false;
    }
    QString host = text.first(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.sliced(1, host.size() - 2);
    }
    bool ok = false;
    const uint number = text.sliced(colon + 1).toUInt(&ok);
    if (!ok || number > 65535 || !address->setAddress(host)) {
        return false;
    }
    *port = quint16(number);
    return true;
}

emulator::Fault faultFrom(const QCommandLineParser& options) {
    emulator::Fault fault;
    // Delay, hold-open and stream-pause apply whatever the kind is. Each always has a value, and
    // text that is not a number becomes 0.
    fault.delayMs = options.value(u"delay"_s).toInt();
    fault.holdOpenMs = options.value(u"hold-open"_s).toInt();
    fault.streamPauseMs = options.value(u"stream-pause"_s).toInt();
    // Only one kind can hold: the first option set, in this order, wins. So --error together with
    // --no-answer gives an HTTP error, and with none of them set the kind stays None.
    if (options.isSet(u"error"_s)) {
        fault.kind = emulator::Fault::HttpError;
        fault.status = options.value(u"error"_s).toInt();
    } else if (options.isSet(u"close-at-once"_s)) {
        fault.kind = emulator::Fault::CloseWithoutAnswer;
    } else if (options.isSet(u"close-mid-answer"_s)) {
        fault.kind = emulator::Fault::CloseMidAnswer;
    } else if (options.isSet(u"garbage"_s)) {
        fault.kind = emulator::Fault::Garbage;
        fault.garbageBytes = options.value(u"garbage"_s).toLongLong();
    } else if (options.isSet(u"garbage-body"_s)) {
        fault.kind = emulator::Fault::GarbageBody;
        fault.garbageBytes = options.value(u"garbage-body"_s).toLongLong();
    } else if (options.isSet(u"no-answer"_s)) {
        fault.kind = emulator::Fault::NoAnswer;
    } else if (options.isSet(u"endless-header-lines"_s)) {
        fault.kind = emulator::Fault::EndlessHeaderLines;
    } else if (options.isSet(u"endless-header"_s)) {
        fault.kind = emulator::Fault::EndlessHeader;
    } else if (options.isSet(u"endless-chunks"_s)) {
        fault.kind = emulator::Fault::EndlessChunks;
    } else if (options.isSet(u"endless-continue"_s)) {
        fault.kind = emulator::Fault::EndlessContinue;
    }
    return fault;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"player-emulator"_s);

    QCommandLineParser options;
    options.setApplicationDescription(
        u"Plays a Dune HD, Zidoo or Zappiti player on a loopback address and prints each request line."_s);
    options.addHelpOption();
    options.addOptions({
        {u"family"_s, u"dune, zidoo or zappiti."_s, u"family"_s},
        {u"listen"_s, u"Loopback address and port, e.g. 127.0.0.1:8080 (port 0: any free one)."_s, u"address:port"_s},
        {u"model"_s, u"Model name the player reports."_s, u"name"_s},
        {u"firmware"_s, u"Firmware version the player reports."_s, u"version"_s},
        {u"protocol"_s, u"Dune HD protocol version (above 4: ui_state)."_s, u"n"_s},
        {u"buffering"_s, u"Milliseconds a started playback buffers (default 1000)."_s, u"ms"_s, u"1000"_s},
        {u"delay"_s, u"Wait this long before every answer."_s, u"ms"_s, u"0"_s},
        {u"hold-open"_s, u"Answer an open (start_*, launch_media_url, openFile) only this much later."_s, u"ms"_s,
         u"0"_s},
        {u"error"_s, u"Answer every request with this HTTP status."_s, u"status"_s},
        {u"close-at-once"_s, u"Close every connection without an answer."_s},
        {u"close-mid-answer"_s, u"Close every connection halfway through its answer."_s},
        {u"garbage"_s, u"Answer with this many bytes that are no HTTP."_s, u"bytes"_s},
        {u"garbage-body"_s, u"Answer 200 with this many bytes of garbage as the body."_s, u"bytes"_s},
        {u"no-answer"_s, u"Keep every connection open and never answer."_s},
        {u"endless-header-lines"_s, u"Answer 200 with header lines that never end."_s},
        {u"endless-header"_s, u"Answer 200 with one header line that never ends."_s},
        {u"endless-chunks"_s, u"Answer 200 with 1-byte chunks that never end."_s},
        {u"endless-continue"_s, u"Answer with '100 Continue' interim answers that never end."_s},
        {u"stream-pause"_s, u"With an endless answer: one piece every this many ms (0: as fast as it goes)."_s, u"ms"_s,
         u"0"_s},
        {u"play"_s, u"Start playing this media address at once (a music file plays as music on Zidoo)."_s,
         u"address"_s},
        {u"start-at"_s, u"With --play: start this many seconds into the media."_s, u"seconds"_s, u"0"_s},
        {u"loop"_s, u"Play every media again from the start when it ends, instead of stopping."_s},
    });
    options.process(app);

    // An absent --family gives an empty name, which matches none of the three and stops the
    // program, so the option is in effect required.
    const QString familyName = options.value(u"family"_s).toLower();
    emulator::Family family = emulator::Family::Dune;
    if (familyName == u"zidoo"_s) {
        family = emulator::Family::Zidoo;
    } else if (familyName == u"zappiti"_s) {
        family = emulator::Family::Zappiti;
    } else if (familyName != u"dune"_s) {
        fail(u"--family must be dune, zidoo or zappiti"_s);
    }
    QHostAddress address;
    quint16 port = 0;
    // An absent --listen is likewise empty and fails to parse.
    if (!parseListen(options.value(u"listen"_s), &address, &port)) {
        fail(u"--listen needs a literal loopback address and a port, e.g. 127.0.0.1:8080"_s);
    }

    emulator::PlayerEmulator player(family);
    // This option always has a value, 1000 when not given.
    player.device().setBufferingMs(options.value(u"buffering"_s).toLongLong());
    const QString model = options.value(u"model"_s);
    const QString firmware = options.value(u"firmware"_s);
    if (family == emulator::Family::Dune) {
        emulator::DuneDevice& dune = player.dune();
        // An empty --model or --firmware keeps the device's built-in value.
        dune.productName = model.isEmpty() ? dune.productName : model;
        dune.firmwareVersion = firmware.isEmpty() ? dune.firmwareVersion : firmware;
        // Set only when given, so otherwise the device keeps its default protocol version; text
        // that is not a number becomes 0.
        if (options.isSet(u"protocol"_s)) {
            dune.protocolVersion = options.value(u"protocol"_s).toInt();
        }
    } else if (family == emulator::Family::Zidoo) {
        emulator::ZidooDevice& zidoo = player.zidoo();
        zidoo.model = model.isEmpty() ? zidoo.model : model;
        zidoo.firmware = firmware.isEmpty() ? zidoo.firmware : firmware;
    } else if (!model.isEmpty()) {
        player.zappiti().model = model;
    }
    player.setFault(faultFrom(options));
    // Picked once, so the looping and start offset below reach the clock of whichever family runs.
    emulator::PlaybackClock& playback = family == emulator::Family::Dune    ? player.dune().playback()
                                        : family == emulator::Family::Zidoo ? player.zidoo().playback()
                                                                            : player.zappiti().playback();
    // Looping is set before any playback is started below.
    playback.setLooping(options.isSet(u"loop"_s));
    if (options.isSet(u"play"_s)) {
        const QString media = options.value(u"play"_s);
        if (family == emulator::Family::Dune) {
            player.dune().startPlayback(media, player.dune().defaultDurationSeconds);
        } else if (family == emulator::Family::Zidoo) {
            player.zidoo().openFile(media);
        } else {
            player.zappiti().startPlayback(media);
        }
        // Seconds become milliseconds: --start-at 90 seeks to 90000 ms into the media just opened.
        // A value of 0 or less leaves playback at the start.
        const qint64 startAtMs = options.value(u"start-at"_s).toLongLong() * 1000;
        if (startAtMs > 0) {
            playback.seek(player.device().now(), startAtMs);
        }
    }

    // Each request line goes to stdout on its own line and is flushed at once, so a process
    // reading the pipe sees it as it arrives. Status messages go to stderr, which leaves stdout
    // for request lines only.
    QObject::connect(&player, &emulator::PlayerEmulator::requestReceived, &player, [](const QByteArray& line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    // Fails for a non-loopback address or a port already taken, and reports the reason.
    if (!player.listen(address, port)) {
        fail(player.errorString());
    }
    // hostAndPort reports the bound port, which is the chosen free one when --listen gave port 0.
    std::fprintf(stderr, "player-emulator: %s listening on %s\n", qUtf8Printable(familyName),
                 qUtf8Printable(player.hostAndPort()));
    return QCoreApplication::exec();
}
