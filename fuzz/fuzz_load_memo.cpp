// The answer handler on any answer, for each player family and request path:
// no crash; every poll delay it applies is one the handler knows (2, 4, 6, 15
// or 30 s, or none); the display is refreshed whole or not at all; a Dune HD
// answer writes its fields in order, so a failure leaves the earlier ones new
// and the later ones as they were, never a field skipped.

#include "fuzz_check.h"
#include "load_memo_glue.h"
#include "main_settings.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPaths[] = {
    u"/cgi-bin/do?cmd=status"_s,           u"/cgi-bin/do?cmd=status&result_syntax=json"_s,
    u"/cgi-bin/do?cmd=get_text"_s,         u"/cgi-bin/do?cmd=ir_code&ir_code="_s,
    u"/ZidooMusicControl/getPlayStatus"_s, u"/ZidooVideoPlay/getPlayStatus"_s,
    u"/ZidooControlCenter/getModel"_s,
};

const QStringList kDisplay{u"Set_Volume"_s,     u"Set_Track"_s,          u"Show_Log_Values"_s,
                           u"Set_Status_Bar"_s, u"Repaint_Play_Pause"_s, u"Restart_Status_Push"_s};

// A text no answer can give: a lone low surrogate never comes out of UTF-8.
const QString kUnset = QString(QChar(0xDC00)) + u"unset"_s;

// The Dune HD text fields in the order an answer writes them.
QString* duneFields[] = {&Main_Settings.s_Firmware,       &Main_Settings.s_Product_Id,
                         &Main_Settings.s_Model,          &Main_Settings.s_Player_State,
                         &Main_Settings.s_Playback_State, &Main_Settings.s_Error_Description,
                         &Main_Settings.s_File_Url,       &Main_Settings.s_Title};

void resetState() {
    Main_Settings = T_Main_Settings();
    for (QString* field : duneFields) {
        *field = kUnset;
    }
    Main_Settings.s_Code_Status = kUnset;
    Main_Settings.s_Text = kUnset;
}

bool failed(const AnswerOutcome& outcome) { return outcome.logLines.contains(u"Error: [5035] "_s); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // First byte: family and request path; then the path itself when the byte
    // asks for one, up to a NUL; then the answer.
    const int family = data[0] % 3;
    const int pathChoice = (data[0] / 3) % (std::size(kPaths) + 1);
    const QList<QByteArray> parts = fuzz::fields(data + 1, size - 1, pathChoice < int(std::size(kPaths)) ? 1 : 2);
    const QString path = pathChoice < int(std::size(kPaths)) ? kPaths[pathChoice] : QString::fromUtf8(parts[0]);
    const QString answer = QString::fromUtf8(parts.last());

    resetState();
    const AnswerOutcome outcome = runLoadMemo(family, path, answer);

    for (const int delay : outcome.appliedDelays) {
        FUZZ_CHECK(delay == 0 || delay == 2 || delay == 4 || delay == 6 || delay == 15 || delay == 30);
    }
    const int pending = Main_Settings.n_Key_Press;
    FUZZ_CHECK(pending == 0 || pending == 2 || pending == 4 || pending == 6 || pending == 15 || pending == 30);

    // The display: all of it, in order, at the end, or none of it.
    const qsizetype first = outcome.viewCalls.indexOf(kDisplay.first());
    if (first >= 0) {
        FUZZ_CHECK(outcome.viewCalls.sliced(first) == kDisplay);
        FUZZ_CHECK(!failed(outcome));
    } else {
        for (const QString& call : kDisplay) {
            FUZZ_CHECK(!outcome.viewCalls.contains(call));
        }
    }
    if (outcome.viewCalls.contains(u"Set_Text_Mode 1"_s)) {
        FUZZ_CHECK(family == 0 && path == u"/cgi-bin/do?cmd=get_text"_s);
    }

    switch (family) {
        case 0: {
            // An interface-state answer that is no JSON fails before anything is written.
            FUZZ_CHECK(Main_Settings.s_Code_Status == u"200"_s || (failed(outcome) && *duneFields[0] == kUnset));
            // Written in order: once one is left as it was, so are all after it.
            bool unsetSeen = false;
            for (QString* field : duneFields) {
                unsetSeen = unsetSeen || *field == kUnset;
                FUZZ_CHECK(!unsetSeen || *field == kUnset);
            }
            if (!failed(outcome)) {
                FUZZ_CHECK(first >= 0);
                for (QString* field : duneFields) {
                    FUZZ_CHECK(*field != kUnset);
                }
                FUZZ_CHECK(!Main_Settings.s_Model.isEmpty());
            }
            break;
        }
        case 1: {
            const QString& state = Main_Settings.s_Player_State;
            FUZZ_CHECK(state == kUnset || state == u"ZidooMusicControl"_s || state == u"ZidooVideoPlay"_s ||
                       state == u"navigator"_s);
            if (state != kUnset) {
                FUZZ_CHECK(Main_Settings.s_Code_Status == u"200"_s && Main_Settings.n_Pos_Volume == 0 &&
                           Main_Settings.s_Product_Id.isEmpty());
            }
            break;
        }
        default:
            FUZZ_CHECK(Main_Settings.s_Code_Status == u"200"_s);
            FUZZ_CHECK(!Main_Settings.s_Player_State.contains(u'"'));
            FUZZ_CHECK(first >= 0);
            break;
    }
    return 0;
}
