/*
 * Turns a player's answer text into fields of the shared Main_Settings and then refreshes the
 * view. LoadMemo keeps the raw text, passes it through Amp_Decode and hands it to the reader for
 * the player type in Settings. readZidoo walks the JSON through Parse_Zidoo_Json and the
 * kZidooRows table, readDune reads named parameters with Get_Param, and the pfZappiti branch reads
 * only the response type. LoadMemo then sets the poll delay from pollDelay, handles the text field
 * for pfDune and calls the view's update methods in a fixed order. When one answer calls for
 * another request, LoadMemo returns that command; a music-status answer with nothing playing
 * returns it before any view update.
 */
#include "answer_parsing.h"

#include "command_dispatch.h"
#include "errors.h"
#include "helpers.h"
#include "key_value.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "ordered_json.h"
#include "player_entry.h"
#include "settings.h"
#include "url_codec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kMusicStatus = u"/ZidooMusicControl/getPlayStatus"_s;
const QString kVideoStatus = u"/ZidooVideoPlay/getPlayStatus"_s;
const QString kModel = u"/ZidooControlCenter/getModel"_s;
const QString kGetText = u"/cgi-bin/do?cmd=get_text"_s;

// Reads a Zidoo answer; `next` is the request it asks for next, if any.
void readZidoo(const QString& sUrl, const QString& text, IAnswerView& view, bool* handledToTheEnd,
               std::optional<TSendCommand>* next) {
    T_Main_Settings& m = Main_Settings;
    // Must be set before parsing, because Parse_Zidoo_Json selects its kZidooRows by this path.
    m.s_Zidoo_Play_Status = sUrl;
    Parse_Zidoo_Json(u"main"_s, text);
    // Parsing sets s_Code_Status from the answer's top-level status pair; only "200" updates the
    // play state.
    if (m.s_Code_Status == u"200") {
        // Navigator stays the kind for the model answer and for a music answer whose isPlay is
        // neither "true" nor "false".
        enum Kind { Navigator, Video, Music } kind = Navigator;
        if (sUrl == kMusicStatus) {
            if (m.s_isPlay == u"true") {
                kind = Music;
                if (m.s_Playing == u"true") {
                    m.s_Playback_State = u"playing"_s;
                } else if (m.s_Playing == u"false") {
                    m.s_Playback_State = u"paused"_s;
                }
            } else if (m.s_isPlay == u"false") {
                // No music: ask for the video status; that answer updates the display.
                m.s_Playback_State.clear();
                *next = cmVideoStatus;
                *handledToTheEnd = false;
                // With handledToTheEnd false, LoadMemo returns cmVideoStatus at once: this answer
                // sets no poll delay and updates no view.
                return;
            }
        } else if (sUrl == kVideoStatus) {
            kind = Video;
            // n_Video_Status comes from the row that puts "0" before the status text; any value
            // but 1 or 0 leaves the playback state as it was.
            if (m.n_Video_Status == 1) {
                m.s_Playback_State = u"playing"_s;
            } else if (m.n_Video_Status == 0) {
                m.s_Playback_State = u"paused"_s;
            }
        }
        m.s_Player_State = kind == Music   ? u"ZidooMusicControl"_s
                           : kind == Video ? u"ZidooVideoPlay"_s
                                           : u"navigator"_s;
        // s_Zidoo_Playing keeps the last player that played something; a navigator answer does not
        // change it.
        if (kind != Navigator) {
            m.s_Zidoo_Playing = m.s_Player_State;
        }
        // These fields, which readDune fills, are reset on every Zidoo answer with status 200.
        m.n_Protocol_Version = 0;
        m.s_Product_Id.clear();
        m.n_Pos_Volume = 0;
        m.n_Volume_Mute = 0;
    } else if (m.s_Code_Status == u"0") {
        // Status "0" sets n_Key_Press to 2; LoadMemo does not replace it, because it only sets a
        // delay for status "200".
        m.n_Key_Press = 2;
        view.Set_Timer_Refresh();
    } else {
        // Any other status asks for the model next. handledToTheEnd stays true, so LoadMemo still
        // updates the view and returns cmModel at its end.
        if (sUrl == kVideoStatus) {
            m.s_Zidoo_Playing.clear();  // neither music nor a video plays
        }
        *next = cmModel;
    }
}

void readDune(const QString& sUrl, const QString& text) {
    T_Main_Settings& m = Main_Settings;
    int mode = 0;
    // A JSON answer first goes through Parse_Dune_Json, which throws on malformed text; the throw
    // reaches LoadMemo's catch and skips every view update. Every Get_Param call below then gets
    // mode 41 instead of 0.
    if (sUrl.contains(u"result_syntax=json")) {
        mode = 41;
        Parse_Dune_Json(text, u"ui_state"_s);
    }
    const auto value = [&](const QString& key) { return Get_Param(text, key, mode); };
    // Every answer that gets this far counts as status 200, so LoadMemo always sets a poll delay
    // for it.
    m.s_Code_Status = u"200"_s;
    m.n_Protocol_Version = Str_To_Int_Safe(value(u"protocol_version"_s));
    m.s_Firmware = value(u"firmware_version"_s);
    m.s_Product_Id = value(u"product_id"_s);
    m.s_Model = value(u"product_name"_s);
    if (m.s_Model.isEmpty()) {
        m.s_Model = u"Dune"_s;
    }
    m.n_Volume_Mute = Str_To_Int_Safe(value(u"playback_mute"_s));
    m.n_Pos_Volume = Str_To_Int_Safe(value(u"playback_volume"_s));
    m.n_PosCurr = Str_To_Int_Safe(value(u"playback_position"_s));
    m.n_PosMaxVal = Str_To_Int_Safe(value(u"playback_duration"_s));
    m.s_Player_State = value(u"player_state"_s);
    m.s_Playback_State = value(u"playback_state"_s);
    m.s_Error_Description = value(u"error_description"_s);
    m.s_File_Url = value(u"playback_url"_s);
    m.s_Title = value(u"playback_caption"_s);
    if (m.s_Title.isEmpty()) {
        // The file name of the address stands in for a missing caption.
        const qsizetype cut = std::max(m.s_File_Url.lastIndexOf(u'/'), m.s_File_Url.lastIndexOf(u':'));
        if (cut >= 0) {
            m.s_Title = m.s_File_Url.sliced(cut + 1);
        }
    }
}

// The delay before the next poll, from what the player is doing.
int pollDelay() {
    const T_Main_Settings& m = Main_Settings;
    // A known position and duration give 2 while the file plays or changes state and 4 otherwise.
    // Without them, standby gives 15, navigator 4 and any other state 6.
    if (m.n_PosMaxVal > 0 && m.n_PosCurr > 0) {
        const QString& state = m.s_Playback_State;
        return state == u"initializing" || state == u"deinitializing" || state == u"playing" ? 2 : 4;
    }
    if (m.s_Player_State == u"standby") {
        return 15;
    }
    return m.s_Player_State == u"navigator" ? 4 : 6;
}

// The Dune HD text field: a "get_text" answer that carries one opens the
// text panel, any other answer closes it.
void applyTextField(const QString& sUrl, const QString& text, IAnswerView& view) {
    T_Main_Settings& m = Main_Settings;
    if (sUrl == kGetText) {
        m.s_Text = Get_Param(text, u"text"_s, 0);
        // The panel opens only when the error description is not "text not available" and the raw,
        // undecoded answer has a "text" key; n_Key_Press then becomes 30.
        if (m.s_Error_Description != u"text not available" && m.s_Responce.contains(u"\"text\"")) {
            view.Set_Text_Mode(tmOpen);
            m.n_Key_Press = 30;
        }
        // A get_text answer without text leaves the panel as it was.
        return;
    }
    // LoadMemo runs this after pollDelay, so every other answer for pfDune ends with n_Key_Press
    // at 2, whatever pollDelay gave.
    view.Set_Text_Mode(tmClose);
    m.n_Key_Press = 2;
}

// A row applies when the request path and the context being walked are equal to its own and the
// member's text contains its word. Rows with a walkInto recurse into the member's object under
// that context; the others have an apply that reads the member.
struct ZidooRow {
    const char16_t* path;
    const char16_t* context;
    const char16_t* word;
    const char16_t* walkInto;  // walk the pair's object with this context, or
    void (*apply)(const QString& pair);
};

// Reads the key's value with Get_Param mode 2 and converts it with Str_To_Int_Safe.
int number(const QString& pair, const QString& key) { return Str_To_Int_Safe(Get_Param(pair, key, 2)); }

// A pair's string as the player sent it: escapes decoded, so a title with
// quotes or backslashes reads as the title.
QString text(const QString& pair, const QString& key) {
    // Wrapping the "key":value pair in braces lets it parse as an object with one member.
    const TJsonValue object = Parse_Json(u'{' + pair + u'}');
    for (const auto& [name, value] : object.members) {
        if (name == key && value.kind == TJsonValue::String) {
            return value.text;
        }
    }
    // A value that is not a JSON string, or a pair under another name, falls back to Get_Param
    // mode 21.
    return Get_Param(pair, key, 21);
}

// What a pair of a Zidoo answer gives, by request path and context; the first
// row that matches applies.
const ZidooRow kZidooRows[] = {
    {u"/ZidooMusicControl/getPlayStatus", u"main", u"music", u"music", nullptr},
    {u"/ZidooMusicControl/getPlayStatus", u"main", u"state", u"state", nullptr},
    {u"/ZidooMusicControl/getPlayStatus", u"main", u"isPlay", nullptr,
     [](const QString& p) { Main_Settings.s_isPlay = Get_Param(p, u"isPlay"_s, 2); }},
    {u"/ZidooMusicControl/getPlayStatus", u"state", u"playing", nullptr,
     [](const QString& p) { Main_Settings.s_Playing = Get_Param(p, u"playing"_s, 2); }},
    {u"/ZidooMusicControl/getPlayStatus", u"state", u"position", nullptr,
     [](const QString& p) { Main_Settings.n_PosCurr = number(p, u"position"_s); }},
    {u"/ZidooMusicControl/getPlayStatus", u"state", u"duration", nullptr,
     [](const QString& p) { Main_Settings.n_PosMaxVal = number(p, u"duration"_s); }},
    {u"/ZidooMusicControl/getPlayStatus", u"music", u"\"title\"", nullptr,
     [](const QString& p) { Main_Settings.s_Title = text(p, u"title"_s); }},
    {u"/ZidooMusicControl/getPlayStatus", u"music", u"url", nullptr,
     [](const QString& p) { Main_Settings.s_File_Url = text(p, u"url"_s); }},
    {u"/ZidooVideoPlay/getPlayStatus", u"main", u"video", u"video", nullptr},
    {u"/ZidooVideoPlay/getPlayStatus", u"video", u"status", nullptr,
     [](const QString& p) { Main_Settings.n_Video_Status = Str_To_Int_Safe(u'0' + Get_Param(p, u"status"_s, 2)); }},
    {u"/ZidooVideoPlay/getPlayStatus", u"video", u"currentPosition", nullptr,
     [](const QString& p) { Main_Settings.n_PosCurr = number(p, u"currentPosition"_s); }},
    {u"/ZidooVideoPlay/getPlayStatus", u"video", u"duration", nullptr,
     [](const QString& p) { Main_Settings.n_PosMaxVal = number(p, u"duration"_s); }},
    {u"/ZidooVideoPlay/getPlayStatus", u"video", u"path", nullptr,
     [](const QString& p) { Main_Settings.s_File_Url = text(p, u"path"_s); }},
    {u"/ZidooVideoPlay/getPlayStatus", u"video", u"\"title\"", nullptr,
     [](const QString& p) { Main_Settings.s_Title = text(p, u"title"_s); }},
    {u"/ZidooControlCenter/getModel", u"main", u"model", nullptr,
     [](const QString& p) { Main_Settings.s_Model = text(p, u"model"_s); }},
    {u"/ZidooControlCenter/getModel", u"main", u"firmware", nullptr,
     [](const QString& p) { Main_Settings.s_Firmware = text(p, u"firmware"_s); }},
};

}  // namespace

// Walks one JSON object: each member, rebuilt as "name":value text, is matched against kZidooRows
// for the current request path and context. An error, such as an answer that is no object, is
// logged with code 5101 and ends only this level of the walk.
void Parse_Zidoo_Json(const QString& context, const QString& json) {
    try {
        const TJsonValue value = Parse_Json(json);
        if (value.kind != TJsonValue::Object) {
            throw EJsonError(u"A Zidoo answer must be a JSON object"_s);
        }
        for (const auto& [name, member] : value.members) {
            const QString pair = TJsonValue::pairText(name, member);
            // In the main context every pair that mentions status but not video sets
            // s_Code_Status, so the last such pair wins.
            if (context == u"main" && pair.contains(u"status") && !pair.contains(u"video")) {
                Main_Settings.s_Code_Status = Get_Param(pair, u"status"_s, 2);
            }
            // Matching is by substring, so the order of the rows matters and the first match ends
            // the search. The quoted "title" keeps a key such as subtitle from matching.
            for (const ZidooRow& row : kZidooRows) {
                if (Main_Settings.s_Zidoo_Play_Status != QStringView(row.path) || context != QStringView(row.context) ||
                    !pair.contains(QStringView(row.word))) {
                    continue;
                }
                if (row.walkInto != nullptr) {
                    // Removing the "name": marker leaves the member's value text, which the
                    // recursive call parses under the row's walkInto context.
                    const QString inner = QString(pair).remove(u'"' + name + u"\":"_s);
                    Parse_Zidoo_Json(QString::fromUtf16(row.walkInto), inner);
                } else {
                    row.apply(pair);
                }
                break;
            }
        }
    } catch (const std::exception& e) {
        Add_Log(u"Error: [5101] ["_s + Exception_Message(e) + u']');
    }
}

// Only checks the text and stores nothing. The answer, and every member or array item whose text
// contains key (with its "key": marker removed), must parse as a JSON object or array. Any throw
// is left to the caller.
void Parse_Dune_Json(const QString& json, const QString& key) {
    const auto checked = [](const QString& text) {
        TJsonValue value = Parse_Json(text);
        if (value.kind != TJsonValue::Object && value.kind != TJsonValue::Array) {
            throw EJsonError(u"The interface state is no JSON object or array"_s);
        }
        return value;
    };
    const TJsonValue value = checked(json);
    QStringList memberTexts;
    for (const auto& [name, member] : value.members) {
        memberTexts << TJsonValue::pairText(name, member);
    }
    for (const TJsonValue& item : value.items) {
        memberTexts << item.toCompactText();
    }
    const QString marker = u'"' + key + u"\":"_s;
    for (const QString& text : std::as_const(memberTexts)) {
        // The test looks for the bare key anywhere in the text, while the removal takes only the
        // quoted key followed by a colon.
        if (text.contains(key)) {
            checked(QString(text).remove(marker));
        }
    }
}

std::optional<TSendCommand> LoadMemo(IAnswerView& view, const QString& /*sHost*/, const QString& sUrl,
                                     const QString& sText) {
    Set_Module(u"LoadMemo"_s, 5128);
    std::optional<TSendCommand> next;
    try {
        T_Main_Settings& m = Main_Settings;
        // The raw text goes into s_Responce before decoding; applyTextField later searches this
        // raw form.
        m.s_Responce = sText;
        const QString text = Amp_Decode(sText);
        // An unknown player type leaves Main_Settings as the last answer left it, apart from
        // s_Responce.
        switch (Settings.n_TypePlayer) {
            case pfZidoo: {
                bool handledToTheEnd = true;
                readZidoo(sUrl, text, view, &handledToTheEnd, &next);
                if (!handledToTheEnd) {
                    return next;
                }
                break;
            }
            case pfZappiti:
                // The status is forced to 200, so a poll delay is always set for these answers.
                m.s_Code_Status = u"200"_s;
                m.s_Player_State = Get_Param(text, u"response_type"_s, 51);
                break;
            case pfDune:
                readDune(sUrl, text);
                break;
            default:
                break;
        }
        // Without status 200, n_Key_Press keeps what readZidoo or an earlier answer set.
        if (m.s_Code_Status == u"200") {
            m.n_Key_Press = pollDelay();
        }
        if (Settings.n_TypePlayer == pfDune) {
            applyTextField(sUrl, text, view);
        }
        view.Set_Timer_Refresh();
        view.Set_Volume();
        view.Set_Track();
        view.Show_Log_Values();
        view.Set_Status_Bar();
        view.Repaint_Play_Pause();
        Set_Line(4170);
        view.Restart_Status_Push();
        // The display paints once the event loop turns: no other event runs
        // in the middle of an answer.
    } catch (...) {
        // Any throw, a malformed JSON answer for pfDune among them, is logged with code 5035 and
        // skips the rest of the view update; next is returned with whatever was set before the
        // throw.
        Add_Log(u"Error: [5035] "_s);
    }
    return next;
}
