#pragma once

#include <QString>
#include <QStringView>

#include <array>

// One row of the command table: a command code and the key that each player
// family understands for it.
struct TIPControl {
    QStringView sCODE;     // four-digit command code, the actions' help keyword
    QStringView sNAME;     // display name, for the people who keep the table
    int iTYPE;             // 0 a player key; 1 carried out by the program itself
    QStringView sGROUP;    // SERVICE, PLAYERS, NUMBER, TEXT, MOVE, PLAY, SOUND, CONTROL, APP or ADD
    QStringView sKEY;      // keyboard hint
    QStringView PLAYER_0;  // Dune HD infrared code
    QStringView PLAYER_1;  // Zidoo key name
    QStringView PLAYER_2;  // Zappiti key name
};

// The command table, rows 1 to 95 at indices 0 to 94. Cells are kept exactly
// as written, trailing blanks included; Get_Key_Code trims what it hands out.
extern const std::array<TIPControl, 95> IP_Controls;

// The key of the first row whose sCODE equals `code` exactly, in the column of
// the active family (Settings.n_TypePlayer), trimmed of blanks and control
// characters at both ends. Empty for an unknown code, a row of the program's
// own functions (iTYPE 1), an empty cell or a family outside 0..2.
QString Get_Key_Code(const QString& code);
