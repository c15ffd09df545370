/*
 * Defines the one process-wide T_Main_Settings and the reset of what the active player reported.
 * The reset leaves the slider volume, model, firmware, product id, protocol version and
 * s_Error_HTTP as they are.
 */
#include "main_settings.h"

T_Main_Settings Main_Settings;

void Forget_Player_State(T_Main_Settings& state) {
    state.n_Volume_Mute = 0;
    state.n_Pos_Volume = 0;
    state.n_PosMaxVal = 0;
    state.n_PosCurr = 0;
    state.n_Video_Status = 0;
    state.s_Code_Status.clear();
    state.s_Playback_State.clear();
    state.s_Player_State.clear();
    state.s_Title.clear();
    state.s_File_Url.clear();
    state.s_isPlay.clear();
    state.s_Playing.clear();
    state.s_Zidoo_Play_Status.clear();
    state.s_Zidoo_Playing.clear();
    state.s_Text.clear();
    state.s_Error_Description.clear();
}
