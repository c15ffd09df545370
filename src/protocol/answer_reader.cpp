#include "answer_reader.h"

#include "answer_parsing.h"
#include "command_dispatch.h"
#include "player_entry.h"
#include "settings.h"

using namespace Qt::StringLiterals;

namespace {

// A late answer of the player that was active before a switch would show
// its state under the new player's name.
bool fromActivePlayer(const QString& sHost) {
    return sHost == u"http://"_s + Host_From_Player(Settings.s_ActivePlayer);
}

}  // namespace

void TAnswerReader::noAnswer(const QString& sHost, const QString&) {
    if (fromActivePlayer(sHost)) {
        m_view.Show_No_Answer();
    }
}

void TAnswerReader::LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) {
    if (!fromActivePlayer(sHost)) {
        return;
    }
    // The answer to a Zidoo's poll starts a new chain.
    if (sUrl == u"/ZidooMusicControl/getPlayStatus") {
        m_modelAsked = false;
    }
    const std::optional<TSendCommand> next = ::LoadMemo(m_view, sHost, sUrl, sText);
    if (!next) {
        return;
    }
    if (*next == cmModel) {
        if (m_modelAsked) {
            return;  // once per poll
        }
        m_modelAsked = true;
    }
    // Status, video status and model requests read no help keyword.
    Send(nullptr, *next, {}, smThreaded, {}, TSendTargets{weak_from_this(), nullptr});
}
