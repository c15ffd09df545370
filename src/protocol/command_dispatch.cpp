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

#include <cstdlib>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

IVolumeHintView* g_volumeHintView = nullptr;

struct TRequestParts {
    QString path;
    QString payload;
};

const QString kDune = u"/cgi-bin/do?cmd="_s;
const QString kSetPlayback = kDune + u"set_playback_state"_s;
const QString kMediaUrl = u"&media_url="_s;
const QString kSmbMediaUrl = u"&media_url=smb:"_s;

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
// the even neighbour; in integers, so that no rounding mode can change it.
qint64 percentOf(qint64 percent, qint64 duration) {
    const qint64 product = percent * duration;
    qint64 quotient = product / 100;
    const qint64 twiceRest = std::llabs(product % 100) * 2;
    const qint64 away = product < 0 ? -1 : 1;
    if (twiceRest > 100 || (twiceRest == 100 && quotient % 2 != 0)) {
        quotient += away;
    }
    return quotient;
}

// Zidoo opens a file of a network share by the server's address and the
// rest of the path; nothing without a server name. The path keeps its case:
// upper-casing ("straße" to "STRASSE", or a Turkish "film" to "FİLM") names a
// file that may not exist.
TRequestParts zidooShareOpen(const QString& path) {
    const QString server = HostFromLink(path);
    const QString rest = smb_Url_Link(path);
    if (server.isEmpty()) {
        return {};
    }
    return {u"/ZidooFileControl/openFile?videoplaymode=0&path=/data/system/smb/"_s, Host2IP(server) + u'#' + rest};
}

TRequestParts buildRequest(const ISendingAction* sender, int nCommand, const QString& P, int family) {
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
        case 0: {
            const QString key = Get_Key_Code(helpKeyword(sender));
            if (dune) {
                return {kDune + u"ir_code&ir_code="_s, key};
            }
            return {zidoo ? u"/ZidooControlCenter/RemoteControl/sendkey?key="_s : u"/remoteCmd?command="_s, key};
        }
        case 5:
            if (dune) {
                return {kDune + (Main_Settings.n_Protocol_Version <= 4 ? u"status"_s : u"ui_state"_s), {}};
            }
            return {zidoo ? u"/ZidooMusicControl/getPlayStatus"_s : u"/zpt?q=status"_s, {}};
        case 6:
            return zidoo ? TRequestParts{u"/ZidooVideoPlay/getPlayStatus"_s, {}} : TRequestParts{};
        case 7:
            return zidoo ? TRequestParts{u"/ZidooControlCenter/getModel"_s, {}} : TRequestParts{};
        case 10: {
            if (!dune && !zidoo) {
                return {};
            }
            if (zidoo) {  // Zidoo positions are milliseconds
                return zidooSeek(Main_Settings.n_PosCurr + wholeNumber(P) * 1000);
            }
            const QString position = QString::number(Main_Settings.n_PosCurr + wholeNumber(P));
            return {kSetPlayback + u"&position="_s + position, {}};
        }
        case 15:
            return dune ? TRequestParts{kDune + (blackScreen ? u"main_screen"_s : u"black_screen"_s), {}}
                        : TRequestParts{};
        case 20:
            return {kDune + u"set_text&text="_s, P};
        case 21:
            return {kDune + u"get_text"_s, {}};
        case 30: {
            if (IVolumeHintView* view = volumeHintView()) {
                view->setVolumeHint(P + u'%');
            }
            // A Zidoo takes no volume over the network (its slider is off).
            return duneForm ? TRequestParts{kSetPlayback + u"&volume="_s + Url_Encode(P), {}} : TRequestParts{};
        }
        case 31:
            return {kSetPlayback + u"&volume="_s + helpKeyword(sender), {}};
        case 35: {
            const QString volume = helpKeyword(sender);
            return duneForm ? TRequestParts{kSetPlayback + u"&volume="_s + volume, {}} : TRequestParts{};
        }
        case 40:
            return dune ? TRequestParts{kDune + u"ui_state&result_syntax=json"_s, u"&result_syntax=json"_s}
                        : TRequestParts{};
        case 50: {
            const qint64 position = percentOf(wholeNumber(P), Main_Settings.n_PosMaxVal);
            return duneForm ? TRequestParts{kSetPlayback + u"&position="_s + QString::number(position), {}}
                            : zidooSeek(position);
        }
        case 60:
            return duneForm ? TRequestParts{kDune + u"launch_media_url"_s + kMediaUrl, P} : TRequestParts{};
        case 61:
            return duneForm ? TRequestParts{kDune + u"launch_media_url"_s + kSmbMediaUrl, P} : TRequestParts{};
        case 70:
            return {kDune + u"main_screen"_s, {}};
        case 80:
            return {kDune + u"black_screen"_s, {}};
        case 88:
            return {kDune + u"ir_code&ir_code="_s, helpKeyword(sender)};
        case 100:
            return duneForm ? TRequestParts{kDune + u"start_file_playback"_s + blackFlag + kSmbMediaUrl, P}
                            : zidooShareOpen(P);
        case 102:
            return duneForm ? TRequestParts{kDune + u"start_dvd_playback"_s + kSmbMediaUrl, P} : TRequestParts{};
        case 103:
            return duneForm ? TRequestParts{kDune + u"start_playlist_playback"_s + blackFlag + kSmbMediaUrl, P}
                            : zidooShareOpen(P);
        case 104:
            return duneForm ? TRequestParts{kDune + u"start_bluray_playback"_s + kSmbMediaUrl, P} : TRequestParts{};
        case 105:
            return duneForm ? TRequestParts{kDune + u"start_playlist_playback"_s + kMediaUrl, P} : TRequestParts{};
        default:
            return {};
    }
}

}  // namespace

void setVolumeHintView(IVolumeHintView* view) { g_volumeHintView = view; }

IVolumeHintView* volumeHintView() { return g_volumeHintView; }

void Send(const ISendingAction* sender, int nCommand, const QString& sParam, int nThread, const QString& sPlayer) {
    Set_Module(u"Send"_s, 611);
    const QString entry = sPlayer.isEmpty() ? Settings.s_ActivePlayer : sPlayer;
    const int family = Type_Player(entry);
    const QString host = Host_From_Player(entry);
    try {
        const TRequestParts request = buildRequest(sender, nCommand, sParam, family);
        if (request.path.isEmpty() && request.payload.isEmpty()) {
            return;
        }
        if (nThread == 1) {
            ThSend(host, request.path, request.payload, 0, 0, 1, timeoutForCommand(nCommand));
        } else {
            Send_Get(host, request.path, request.payload, timeoutForCommand(nCommand));
        }
    } catch (const std::exception& e) {
        Add_Log(u"Send: "_s + Exception_Text(e));
    }
}
