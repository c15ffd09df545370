#pragma once

#include <QString>

#include <limits>

// The user's settings for the whole process, plus the run-time fields through
// which the start-up, the window and the built-in server hand a media-open
// request to the media-open pipeline. Switch fields hold "On" or "Off".
struct TSettings {
    int n_TypePlayer = 0;   // family of the active player: 0 Dune HD, 1 Zidoo, 2 Zappiti
    int n_Sort_PLS = 0;     // playlist order of the last media folder: 20 shuffled, 1 sorted
    int n_Cnt_Press = 0;    // pad commands sent, kept across runs
    int n_Main_Height = 0;  // size to return to when mini mode is switched off
    int n_Main_Width = 0;
    int n_Main_Close = 0;  // 1 once the main window is closing
    int n_Thread = 0;      // media open: 1 on a worker thread, else on the caller's thread

    // One more pad command counted; the count stops at its largest value
    // rather than overflow.
    void countPress() {
        if (n_Cnt_Press < std::numeric_limits<int>::max()) {
            ++n_Cnt_Press;
        }
    }

    QString s_ActivePlayer;
    QString s_ActivePage;
    QString s_ActiveStyle;
    QString s_Form_On_Top;
    QString s_Pop_Menu;
    QString s_Audio_Mask;
    QString s_Video_Mask;
    QString s_Players;  // entries, each followed by "|"
    QString s_Mini_Control;
    QString s_Show_Control;
    QString s_Show_Random;
    QString s_Show_Log;
    QString s_Show_Library;  // kept in the file, not used
    QString s_Show_Glue;
    QString s_Show_Cover;  // kept in the file, not used
    QString s_Show_Number;
    QString s_Param1;     // media path to open
    QString s_Param2;     // verb; the open acts only on "PLAY"
    QString s_Path_File;  // classified path to open
    QString s_IP_scan_begin;
    QString s_IP_scan_end;

    QString s_Joystick;
    QString s_BTN_MODE;
    QString s_BTN_CLEAR;
    QString s_BTN_TOPMENU;
    QString s_BTN_ZOOM;
    QString s_BTN_SELECT;
    QString s_BTN_PLAY;
    QString s_BTN_ENTER;
    QString s_BTN_RETURN;
    QString s_BTN_POPUP;
    QString s_BTN_INFO;
    QString s_BTN_A;
    QString s_BTN_C;
    QString s_BTN_B;
    QString s_BTN_D;
    QString s_BTN_PU;
    QString s_BTN_PD;
    QString s_BTN_VU;
    QString s_BTN_VD;
    QString s_BTN_CU;
    QString s_BTN_CR;
    QString s_BTN_CL;
    QString s_BTN_CD;

    bool b_DVD = false;
    bool b_BluRay = false;
    bool b_M3U = false;
    bool b_ISO = false;
    bool b_File = false;
};

// The one settings record of the process; owned by the main thread.
extern TSettings Settings;
