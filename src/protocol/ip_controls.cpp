/*
 * Holds the fixed table of 95 remote commands and the lookup that turns a command code into the
 * key the active player family understands. Each row pairs a four-digit code with a display name,
 * a type, a group, a keyboard hint and three player columns, one per family. Get_Key_Code walks
 * the table for an exact code match, refuses rows of type 1, then picks the column by
 * Settings.n_TypePlayer and trims it with Trim_Controls. The rows are not sorted by code (the 3100
 * row comes before 3000, and 6100 comes after 6190), so nothing may rely on their order beyond the
 * first match winning.
 */
#include "ip_controls.h"

#include "key_value.h"
#include "settings.h"

// clang-format off
const std::array<TIPControl, 95> IP_Controls = {{
    {u"1000", u"Power", 0, u"SERVICE", u"", u"BC43BF00", u"Key.PowerOn", u"KEYCODE_POWER"},
    {u"1010", u"Sleep / PowerOn Poweroff", 0, u"SERVICE", u"", u"", u"Key.PowerOn.Poweroff", u"KEYCODE_SLEEP"},
    {u"1020", u"WakeUp / PowerOn Standby ", 0, u"SERVICE", u"", u"", u"Key.PowerOn.Standby", u"KEYCODE_WAKEUP"},
    {u"1030", u"PowerOn Reboot ", 0, u"SERVICE", u"", u"", u"Key.PowerOn.Reboot", u""},
    {u"1040", u"Mode ", 0, u"SERVICE", u"", u"BA45BF00", u"", u""},
    {u"2010", u"Eject / Screenshot", 0, u"SERVICE", u"F10", u"EF10BF00", u"Key.Screenshot ", u""},
    {u"2020", u"Screen", 0, u"SERVICE", u"F11", u"", u"", u""},
    {u"2030", u"Black / Main Screen", 1, u"SERVICE", u"Ctrl+B", u"", u"", u""},
    {u"2040", u"P1", 1, u"PLAYERS", u"Ctrl+1", u"", u"", u""},
    {u"2050", u"P2", 1, u"PLAYERS", u"Ctrl+2", u"", u"", u""},
    {u"2060", u"P3", 1, u"PLAYERS", u"Ctrl+3", u"", u"", u""},
    {u"2070", u"P4", 1, u"PLAYERS", u"Ctrl+4", u"", u"", u""},
    {u"2080", u"P5", 1, u"PLAYERS", u"Ctrl+5", u"", u"", u""},
    {u"3100..31xx", u"A..Z", 0, u"NUMBER", u"A..Z", u"", u"", u"KEYCODE_A to KEYCODE_Z"},
    {u"3000", u"0 _", 0, u"NUMBER", u"0", u"F50ABF00", u"Key.Number_0", u"KEYCODE_0"},
    {u"3001", u"1 .:/", 0, u"NUMBER", u"1", u"F40BBF00", u"Key.Number_1", u"KEYCODE_1"},
    {u"3002", u"2 abc", 0, u"NUMBER", u"2", u"F30CBF00", u"Key.Number_2", u"KEYCODE_2"},
    {u"3003", u"3 def", 0, u"NUMBER", u"3", u"F20DBF00", u"Key.Number_3", u"KEYCODE_3"},
    {u"3004", u"4 ghi", 0, u"NUMBER", u"4", u"F10EBF00", u"Key.Number_4", u"KEYCODE_4"},
    {u"3005", u"5 jkl", 0, u"NUMBER", u"5", u"F00FBF00", u"Key.Number_5", u"KEYCODE_5"},
    {u"3006", u"6 mno", 0, u"NUMBER", u"6", u"FE01BF00", u"Key.Number_6", u"KEYCODE_6"},
    {u"3007", u"7 pqrs", 0, u"NUMBER", u"7", u"EE11BF00", u"Key.Number_7", u"KEYCODE_7"},
    {u"3008", u"8 tuv", 0, u"NUMBER", u"8", u"ED12BF00", u"Key.Number_8", u"KEYCODE_8"},
    {u"3009", u"9 wxyz", 0, u"NUMBER", u"9", u"EC13BF00", u"Key.Number_9", u"KEYCODE_9"},
    {u"3010", u"Select", 0, u"NUMBER", u"Ins", u"BD42BF00", u"Key.Select", u""},
    {u"3020", u"Edit", 1, u"TEXT", u"F2", u"", u"", u""},
    {u"4010", u"P+", 0, u"MOVE", u"PgUp", u"B44BBF00", u"Key.PageUP", u"KEYCODE_PAGE_UP"},
    {u"4020", u"P-", 0, u"MOVE", u"PgDn", u"B34CBF00", u"Key.PageDown", u"KEYCODE_PAGE_DOWN"},
    {u"4030", u"Up", 0, u"MOVE", u"Up", u"EA15BF00", u"Key.Up", u"UP"},
    {u"4040", u"Left", 0, u"MOVE", u"Left", u"E817BF00", u"Key.Left", u"LEFT"},
    {u"4050", u"Right", 0, u"MOVE", u"Right", u"E718BF00", u"Key.Right", u"RIGHT"},
    {u"4060", u"Down", 0, u"MOVE", u"Down", u"E916BF00", u"Key.Down", u"DOWN"},
    {u"5010", u"Prev", 0, u"PLAY", u"Ctrl+PgUp", u"E31CBF00", u"Key.MediaPrev", u"KEYCODE_MEDIA_PREVIOUS"},
    {u"5020", u"Next", 0, u"PLAY", u"Ctrl+PgDn", u"E41BBF00", u"Key.MediaNext", u"KEYCODE_MEDIA_NEXT"},
    {u"5030", u"Record", 0, u"PLAY", u"F12", u"9F60BF00", u"Key.Record", u""},
    {u"5040", u"Play", 0, u"PLAY", u"P", u"B748BF00", u"Key.MediaPlay", u"KEYCODE_MEDIA_PLAY_PAUSE"},
    {u"5050", u"Stop", 0, u"PLAY", u"S", u"E619BF00", u"Key.MediaStop", u"KEYCODE_MEDIA_PLAY_PAUSE"},
    {u"5060", u"Slow", 0, u"PLAY", u"L", u"E51ABF00", u"", u""},
    {u"5070", u"Pause", 0, u"PLAY", u"Space", u"B748BF00", u"Key.MediaPause", u"KEYCODE_MEDIA_PLAY_PAUSE"},
    {u"5080", u"Rew", 0, u"PLAY", u"Shift+PgUp", u"B649BF00", u"Key.MediaBackward", u"FR"},
    {u"5090", u"Fwd", 0, u"PLAY", u"Shift+PgDn", u"E21DBF00", u"Key.MediaForward", u"FF"},
    {u"5110", u"-10", 1, u"PLAY", u"Ctrl+Left", u"", u"", u"KEYCODE_DPAD_LEFT"},
    {u"5120", u"+10", 1, u"PLAY", u"Ctrl+Right", u"", u"", u"KEYCODE_DPAD_RIGHT"},
    {u"6010", u"V+", 0, u"SOUND", u"Volume+, =", u"AD52BF00", u"Key.VolumeUp", u"KEYCODE_VOLUME_UP"},
    {u"6020", u"V-", 0, u"SOUND", u"Volume-, -", u"AC53BF00", u"Key.VolumeDown", u"KEYCODE_VOLUME_DOWN"},
    {u"6030", u"Mute", 0, u"SOUND", u"Mute, M", u"B946BF00", u"Key.Mute", u"KEYCODE_VOLUME_MUTE"},
    {u"6110", u"Volume 10%", 1, u"SOUND", u"Alt+1", u"", u"", u""},
    {u"6120", u"Volume 20%", 1, u"SOUND", u"Alt+2", u"", u"", u""},
    {u"6130", u"Volume 30%", 1, u"SOUND", u"Alt+3", u"", u"", u""},
    {u"6140", u"Volume 40%", 1, u"SOUND", u"Alt+4", u"", u"", u""},
    {u"6150", u"Volume 50%", 1, u"SOUND", u"Alt+5", u"", u"", u""},
    {u"6160", u"Volume 60%", 1, u"SOUND", u"Alt+6", u"", u"", u""},
    {u"6170", u"Volume 70%", 1, u"SOUND", u"Alt+7", u"", u"", u""},
    {u"6180", u"Volume 80%", 1, u"SOUND", u"Alt+8", u"", u"", u""},
    {u"6190", u"Volume 90%", 1, u"SOUND", u"Alt+9", u"", u"", u""},
    {u"6100", u"Volume 100%", 1, u"SOUND", u"Alt+0", u"", u"", u""},
    {u"7010", u"Status", 1, u"CONTROL", u"Shift+Ctrl+S", u"cmd=status", u"", u""},
    {u"7020", u"Status_Play", 1, u"CONTROL", u"Shift+Ctrl+P", u"", u"", u""},
    {u"7030", u"? ", 0, u"CONTROL", u"", u"F906BF00", u"", u""},
    {u"7040", u"Setup", 0, u"CONTROL", u"F8", u"B14EBF00", u"", u"KEYCODE_SETTINGS"},
    {u"7050", u"Home", 0, u"CONTROL", u"F5", u"AE51BF00", u"Key.Home", u"KEYCODE_HOME"},
    {u"7060", u"Enter / OK", 0, u"CONTROL", u"Enter", u"EB14BF00", u"Key.Ok", u"OK"},
    {u"7070", u"Pop Menu / Menu", 0, u"CONTROL", u"F4", u"F807BF00", u"Key.Menu", u"KEYCODE_MENU"},
    {u"7080", u"PopMenu ", 0, u"CONTROL", u"", u"", u"Key.PopMenu ", u""},
    {u"7090", u"Return / Back", 0, u"CONTROL", u"Esc", u"FB04BF00", u"Key.Back", u"KEYCODE_BACK"},
    {u"7100", u"Info", 0, u"CONTROL", u"I", u"AF50BF00", u"Key.Info", u"INFO"},
    {u"7110", u"Angle/Rotate / Aspect ratio", 0, u"CONTROL", u"", u"B24DBF00", u"", u"KEYCODE_F11"},
    {u"7120", u"3D", 0, u"CONTROL", u"", u"", u"", u"KEYCODE_F7"},
    {u"7130", u"Zoom", 0, u"CONTROL", u"", u"FD02BF00", u"", u"KEYCODE_TV"},
    {u"7140", u"Clear / Delete", 0, u"CONTROL", u"BkSp", u"FA05BF00", u"Key.Cancel", u"KEYCODE_DEL"},
    {u"7150", u"Subtitle", 0, u"CONTROL", u"", u"AB54BF00", u"Key.Subtitle", u"KEYCODE_CAPTIONS"},
    {u"7160", u"Audio", 0, u"CONTROL", u"", u"BB44BF00", u"Key.Audio", u"KEYCODE_MEDIA_AUDIO_TRACK"},
    {u"8010", u"A / Red", 0, u"CONTROL", u"", u"BF40BF00", u"Key.UserDefine_A", u"KEYCODE_MEDIA_REWIND"},
    {u"8020", u"B / Green", 0, u"CONTROL", u"", u"E01FBF00", u"Key.UserDefine_B", u"KEYCODE_F8"},
    {u"8030", u"C / Yellow", 0, u"CONTROL", u"", u"FF00BF00", u"Key.UserDefine_C", u"KEYCODE_F10"},
    {u"8040", u"D / Blue", 0, u"CONTROL", u"", u"BE41BF00", u"Key.UserDefine_D", u"KEYCODE_F5"},
    {u"8050", u"DUNE/ Light / Zappiti", 0, u"APP", u"", u"9E61BF00", u"Key.light ", u"KEYCODE_F3"},
    {u"8060", u"Explorer", 0, u"APP", u"", u"", u"", u"KEYCODE_F4"},
    {u"8070", u"APP Switch ", 0, u"APP", u"", u"", u"Key.APP.Switch ", u""},
    {u"9010", u"Star ", 0, u"ADD", u"", u"", u"Key.Star ", u""},
    {u"9020", u"Pound ", 0, u"ADD", u"", u"", u"Key.Pound ", u""},
    {u"9030", u"Dash ", 0, u"ADD", u"", u"", u"Key.Dash ", u""},
    {u"9040", u"Repeat ", 0, u"ADD", u"", u"00 BF 4F B0 ", u"Key.Repeat ", u""},
    {u"9050", u"Mouse ", 0, u"ADD", u"", u"00 BF 4F B0 ", u"Key.Mouse ", u""},
    {u"9060", u"movie ", 0, u"ADD", u"", u"00 BF 47 B8 ", u"Key.movie ", u""},
    {u"9070", u"music ", 0, u"ADD", u"", u"00 BF 58 A7 ", u"Key.music ", u""},
    {u"9080", u"photo ", 0, u"ADD", u"", u"", u"Key.photo ", u""},
    {u"9090", u"file ", 0, u"ADD", u"", u"", u"Key.file ", u""},
    {u"9100", u"Resolution ", 0, u"ADD", u"", u"", u"Key.Resolution ", u""},
    {u"9110", u"RECENT", 0, u"ADD", u"", u"00 BF 61 9E ", u"", u""},
    {u"9120", u"SHUFFLE/PIP / Pip ", 0, u"ADD", u"", u"00 BF 47 B8 ", u"Key.Pip ", u""},
    {u"9130", u"URL/2nd audio", 0, u"ADD", u"", u"00 BF 03 FC", u"", u""},
    {u"9140", u"URL", 0, u"ADD", u"", u"00 BF 62 9D ", u"", u""},
    {u"9150", u"KEYBRD", 0, u"ADD", u"", u"00 BF 03 FC", u"", u""},
    {u"9160", u"TV ", 0, u"ADD", u"", u"00 BF 63 9C", u"", u""},
}};
// clang-format on

QString Get_Key_Code(const QString& code) {
    // Linear scan over all 95 rows. The comparison is exact and case-sensitive, so the row
    // "3100..31xx" matches only that literal text, and a code like "3105" finds no row and falls
    // through to the final empty return.
    for (const TIPControl& row : IP_Controls) {
        if (row.sCODE != code) {
            continue;
        }
        // Type 1 rows are carried out by the program itself and yield an empty key even when a
        // player column has text: "5110" holds "KEYCODE_DPAD_LEFT" in the third column and "7010"
        // holds "cmd=status" in the first, yet both return empty. The type is checked before the
        // column, so the family setting does not matter for these rows.
        if (row.iTYPE != 0) {
            return {};
        }
        // The family index picks the column: 0 the first, 1 the second, 2 the third. Tracing
        // "4030" (Up): family 0 gives "EA15BF00", family 1 gives "Key.Up" and family 2 gives "UP".
        switch (Settings.n_TypePlayer) {
            case 0:
                // toString copies the view into an owned QString before trimming. The trim matters
                // because cells keep their trailing blanks, so "Key.Screenshot " comes out as
                // "Key.Screenshot". An empty cell, such as the first column of "1010", stays
                // empty, and the caller cannot tell that apart from an unknown code.
                return Trim_Controls(row.PLAYER_0.toString());
            case 1:
                return Trim_Controls(row.PLAYER_1.toString());
            case 2:
                return Trim_Controls(row.PLAYER_2.toString());
            // Any other family value, negative ones included, gets no key even though the code
            // matched, and the loop does not go on looking.
            default:
                return {};
        }
    }
    // Reached only when no row's code equals `code`. This includes an empty `code`, since no row
    // has an empty code.
    return {};
}
