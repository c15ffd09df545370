#include "command_dispatch.h"

#include "errors.h"
#include "helpers.h"
#include "ip_controls.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "net_helpers.h"
#include "player_entry.h"
#include "request_limits.h"
#include "settings.h"
#include "transport.h"
#include "url_codec.h"

#include <QScopeGuard>

#include <cstdlib>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct TRequestParts {
    QString path;
    QString payload;
    QString volumeHint{};  // the volume being set, as the slider's hint shows it
};

const QString kDune = u"/cgi-bin/do?cmd="_s;
const QString kSetPlayback = kDune + u"set_playback_state"_s;
const QString kMediaUrl = u"&media_url="_s;
const QString kSmbMediaUrl = u"&media_url=smb:"_s;

// A volume or seek command sets an absolute value, a status command reads
// the state of the moment: a newer one of the kind makes one still waiting
// needless. Keys and the rest always go.
TSupersede supersedeKind(int nCommand) {
    switch (nCommand) {
        case cmVolume:
        case cmVolumeKeyword:
        case cmVolumeStep:
            return TSupersede::Volume;
        case cmSeekBy:
        case cmSeekPercent:
            return TSupersede::Seek;
        case cmStatus:
            return TSupersede::Status;
        case cmVideoStatus:
            return TSupersede::VideoStatus;
        case cmModel:
            return TSupersede::Model;
        case cmInterfaceState:
            return TSupersede::InterfaceState;
        default:
            return TSupersede::Never;
    }
}

QString helpKeyword(const ISendingAction* sender) {
    if (sender == nullptr) {
        throw std::invalid_argument("This command reads the help keyword of its action, and none was given");
    }
    return sender->helpKeyword();
}

qint64 wholeNumber(const QString& text) {
    bool ok = false;
    const int value = Str_To_Int(text, &ok);
    if (!ok) {
        throw EConvertError(u"'"_s + text + u"' is not a valid integer value"_s);
    }
    return value;
}

// percent * duration / 100, rounded to the nearest whole number, a half to
// the even neighbour.
qint64 percentOf(qint64 percent, qint64 duration) { return Divide_Half_Even(percent * duration, 100); }

// Zidoo opens a file of a network share by the server's address and the
// rest of the path in upper case, the form its share mounts were driven
// with; nothing without a server name. Only ASCII letters change: the
// locale's upper case of other letters ("stra\u00dfe" to "STRASSE", a Turkish
// "i" to a dotted capital) names a file that may not exist.
TRequestParts zidooShareOpen(const QString& path) {
    const QString server = HostFromLink(path);
    QString rest = smb_Url_Link(path);
    if (server.isEmpty()) {
        return {};
    }
    for (QChar& c : rest) {
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - (u'a' - u'A'));
        }
    }
    return {u"/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/"_s, Host2IP(server) + u'#' + rest};
}

TRequestParts buildRequest(const ISendingAction* sender, TSendCommand nCommand, const QString& P, int family) {
    const bool dune = family == pfDune;
    const bool zidoo = family == pfZidoo;
    const bool duneForm = !zidoo;  // Dune HD, and Zappiti for the commands it takes in that form
    // A Zidoo seeks in what it plays, whatever screen the last answer reported;
    // with nothing playing there is nothing to seek.
    const QString& zidooPlaying = Main_Settings.s_Zidoo_Playing;
    const auto zidooSeek = [&zidooPlaying](qint64 position) {
        return zidooPlaying.isEmpty()
                   ? TRequestParts{}
                   : TRequestParts{u'/' + zidooPlaying + u"/seekTo?positon="_s + QString::number(position), {}};
    };
    const bool blackScreen = Main_Settings.s_Player_State == u"black_screen"_s;
    const QString blackFlag = blackScreen ? u"&black_screen=1"_s : QString();
    switch (nCommand) {
        case cmKey: {
            const QString key = Get_Key_Code(helpKeyword(sender));
            if (dune) {
                return {kDune + u"ir_code&ir_code="_s, key};
            }
            return {zidoo ? u"/ZidooControlCenter/RemoteControl/sendkey?key="_s : u"/remoteCmd?command="_s, key};
        }
        case cmStatus:
            if (dune) {
                return {kDune + (Main_Settings.n_Protocol_Version <= 4 ? u"status"_s : u"ui_state"_s), {}};
            }
            return {zidoo ? u"/ZidooMusicControl/getPlayStatus"_s : u"/zpt?q=status"_s, {}};
        case cmVideoStatus:
            return zidoo ? TRequestParts{u"/ZidooVideoPlay/getPlayStatus"_s, {}} : TRequestParts{};
        case cmModel:
            return zidoo ? TRequestParts{u"/ZidooControlCenter/getModel"_s, {}} : TRequestParts{};
        case cmSeekBy: {
            if (!dune && !zidoo) {
                return {};
            }
            if (zidoo) {  // Zidoo positions are milliseconds
                return zidooSeek(Main_Settings.n_PosCurr + wholeNumber(P) * 1000);
            }
            const QString position = QString::number(Main_Settings.n_PosCurr + wholeNumber(P));
            return {kSetPlayback + u"&position="_s + position, {}};
        }
        case cmBlackScreen:
            return dune ? TRequestParts{kDune + (blackScreen ? u"main_screen"_s : u"black_screen"_s), {}}
                        : TRequestParts{};
        case cmSetText:
            return {kDune + u"set_text&text="_s, P};
        case cmGetText:
            return {kDune + u"get_text"_s, {}};
        case cmVolume: {
            // A Zidoo takes no volume over the network (its slider is off); the hint shows all the same.
            const QString hint = P + u'%';
            return duneForm ? TRequestParts{kSetPlayback + u"&volume="_s + Url_Encode(P), {}, hint}
                            : TRequestParts{{}, {}, hint};
        }
        case cmVolumeKeyword:
            return {kSetPlayback + u"&volume="_s + helpKeyword(sender), {}};
        case cmVolumeStep: {
            const QString volume = helpKeyword(sender);
            return duneForm ? TRequestParts{kSetPlayback + u"&volume="_s + volume, {}} : TRequestParts{};
        }
        case cmInterfaceState:
            return dune ? TRequestParts{kDune + u"ui_state&result_syntax=json"_s, u"&result_syntax=json"_s}
                        : TRequestParts{};
        case cmSeekPercent: {
            const qint64 position = percentOf(wholeNumber(P), Main_Settings.n_PosMaxVal);
            return duneForm ? TRequestParts{kSetPlayback + u"&position="_s + QString::number(position), {}}
                            : zidooSeek(position);
        }
        case cmLaunchUrl:
            return duneForm ? TRequestParts{kDune + u"launch_media_url"_s + kMediaUrl, P} : TRequestParts{};
        case cmLaunchShareUrl:
            return duneForm ? TRequestParts{kDune + u"launch_media_url"_s + kSmbMediaUrl, P} : TRequestParts{};
        case cmMainScreen:
            return {kDune + u"main_screen"_s, {}};
        case cmBlackScreenOn:
            return {kDune + u"black_screen"_s, {}};
        case cmIrCode:
            return {kDune + u"ir_code&ir_code="_s, helpKeyword(sender)};
        case cmPlayFile:
            return duneForm ? TRequestParts{kDune + u"start_file_playback"_s + blackFlag + kSmbMediaUrl, P}
                            : zidooShareOpen(P);
        case cmPlayDvd:
            return duneForm ? TRequestParts{kDune + u"start_dvd_playback"_s + kSmbMediaUrl, P} : TRequestParts{};
        case cmPlayPlaylist:
            return duneForm ? TRequestParts{kDune + u"start_playlist_playback"_s + blackFlag + kSmbMediaUrl, P}
                            : zidooShareOpen(P);
        case cmPlayBluray:
            return duneForm ? TRequestParts{kDune + u"start_bluray_playback"_s + kSmbMediaUrl, P} : TRequestParts{};
        case cmPlayUrlPlaylist:
            return duneForm ? TRequestParts{kDune + u"start_playlist_playback"_s + kMediaUrl, P} : TRequestParts{};
        default:
            return {};
    }
}

}  // namespace

bool Send(const ISendingAction* sender, TSendCommand nCommand, const QString& sParam, TSendMode nThread,
          const QString& sPlayer, const TSendTargets& targets) {
    Set_Module(u"Send"_s, 611);
    const QString entry = sPlayer.isEmpty() ? Settings.s_ActivePlayer : sPlayer;
    const int family = Type_Player(entry);
    const QString host = Host_From_Player(entry);
    // Whatever way this ends, the sender hears once that nothing is left to leave.
    std::function<void()> onWire = targets.onWire;
    const auto told = qScopeGuard([&onWire]() {
        if (onWire) {
            onWire();
        }
    });
    try {
        const TRequestParts request = buildRequest(sender, nCommand, sParam, family);
        // The hint is written before anything is sent, also for an entry without an address.
        if (!request.volumeHint.isEmpty() && targets.volumeHint != nullptr) {
            targets.volumeHint->setVolumeHint(request.volumeHint);
        }
        if (request.path.isEmpty() && request.payload.isEmpty()) {
            return false;
        }
        if (nThread == smThreaded) {
            ThSend(host, request.path, request.payload, rrLoadMemo, rmGet, 1, targets.handler,
                   timeoutForCommand(nCommand), supersedeKind(nCommand), std::exchange(onWire, {}));
        } else {
            Send_Get(host, request.path, request.payload, targets.handler, timeoutForCommand(nCommand));
        }
        return true;
    } catch (const std::exception& e) {
        Add_Log(u"Send: "_s + Exception_Text(e));
    }
    return false;
}
