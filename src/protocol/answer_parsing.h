#pragma once

#include "command_dispatch.h"

#include <QString>

#include <optional>

// The text-entry panel's two modes.
enum TTextMode { tmClose = 0, tmOpen = 1 };

// What the answer handler refreshes on the main window after an answer. The
// window implements it; tests pass a recorder.
class IAnswerView {
public:
    virtual ~IAnswerView() = default;
    // Opens (1) or closes (0) the text-entry panel; it also applies the poll delay it sets.
    virtual void Set_Text_Mode(int mode) = 0;
    // Applies a pending poll delay (Main_Settings.n_Key_Press) to the poll timer.
    virtual void Set_Timer_Refresh() = 0;
    // The volume slider and Mute button, the seek bar and its time text, the
    // log window's value fields, the status bar, the Play and Pause glyphs.
    virtual void Set_Volume() = 0;
    virtual void Set_Track() = 0;
    virtual void Show_Log_Values() = 0;
    virtual void Set_Status_Bar() = 0;
    virtual void Repaint_Play_Pause() = 0;
    // Restarts the status push timer (T_Responce): the push follows 50 ms
    // after the last of a burst of answers.
    virtual void Restart_Status_Push() = 0;
    // A request to the active player got no usable answer: the window says
    // so, and what the player reported last no longer looks live, until the
    // next answer. Nothing by default.
    virtual void Show_No_Answer() {}
};

// Reads a general player answer into Main_Settings in the form of the active
// player's family (Settings.n_TypePlayer), sets the next poll delay, opens or
// closes the text panel (Dune HD), and refreshes the view. `sUrl` is the
// request path without the encoded payload. Returns the command (of Send)
// that the answer asks for next, if any: a Zidoo player's video status or
// model. The caller sends it, threaded and without a sending action. Main
// thread only; never throws.
std::optional<TSendCommand> LoadMemo(IAnswerView& view, const QString& sHost, const QString& sUrl,
                                     const QString& sText);

// Walks one JSON object of a Zidoo answer in document order (context "main",
// "music", "state" or "video"), writing what the request path in
// Main_Settings.s_Zidoo_Play_Status asks for. Logs "Error: [5101] [" on failure.
void Parse_Zidoo_Json(const QString& context, const QString& json);

// Checks that the text is a JSON object or array (and its members holding
// `key` too); throws when it is not. Changes nothing.
void Parse_Dune_Json(const QString& json, const QString& key);
