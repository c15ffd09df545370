#pragma once

#include <QString>

// What the program currently knows about the active player, read from its
// answers, plus the poll delay and the local address. Texts are Unicode
// throughout and go on the wire as UTF-8. The module trace (checkpoint and
// handler names) lives with the trace itself, see module_trace.h.
struct T_Main_Settings {
    quint32 n_Interval_Refresh = 0;  // poll interval last given to T_Refresh, ms
    bool b_Version_Vixu = false;     // edition flag for the caption
    int n_Protocol_Version = 0;      // Dune HD "protocol_version"
    int n_Key_Press = 0;             // pending poll delay in seconds; 0 keeps the interval
    int n_Volume_Mute = 0;           // 1 = muted
    int n_Track_Pos_Volume = 0;      // volume the slider shows, 0..100
    int n_Pos_Volume = 0;            // the player's volume
    int n_PosMaxVal = 0;             // duration: seconds (Dune HD) or ms (Zidoo)
    int n_PosCurr = 0;               // position, same unit as n_PosMaxVal
    int n_Video_Status = 0;          // Zidoo video status: 1 playing, 0 paused

    QString s_AnsiStr;  // body of the last status push
    QString s_Ip_Local;
    QString s_Model;
    QString s_Code_Status;  // "200" or the Zidoo "status"
    QString s_Playback_State;
    QString s_Player_State;
    QString s_Title;
    QString s_File_Url;
    QString s_Error_HTTP;  // "", "5005", "5008", "5010" or "5011"
    QString s_Firmware;
    QString s_Product_Id;
    QString s_isPlay;
    QString s_Playing;
    QString s_Zidoo_Play_Status;  // request path of the Zidoo answer being handled
    // What the Zidoo last said it plays ("ZidooVideoPlay" or "ZidooMusicControl"),
    // kept through key press answers; empty when nothing plays. Seeks go there.
    QString s_Zidoo_Playing;
    QString s_Text;
    QString s_Error_Description;
    QString s_Responce;  // last answer, as received
};

// The live state of the process; owned by the main thread.
extern T_Main_Settings Main_Settings;

// Forgets what the active player reported about what it plays (title,
// address, time, play and player state, volume, text field, status codes),
// so that none of it shows under the name of the next player. The poll
// delay, the local address, the edition flag and the last answer as
// received stay.
void Forget_Player_State(T_Main_Settings& state);
