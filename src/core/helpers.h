#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <exception>

class QObject;
class QTimer;

// Whether the visual style of this name has a dark look.
bool Is_Dark_Style(const QString& name);

// Stops a timer.
void Timer_Off(QTimer* timer);
// Stops and starts a timer, so that it fires one full interval from now:
// a burst of restarts gives one firing after the last.
void Timer_Restart(QTimer* timer);

// Rounds to the nearest whole number, a half to the even neighbour (22.5
// gives 22, 23.5 gives 24), kept within the int range.
int Round_Half_Even(double value);
// numerator / denominator (denominator > 0) rounded the same way, in integers,
// so that no rounding mode of the floating-point unit can change it.
qint64 Divide_Half_Even(qint64 numerator, qint64 denominator);

// Integer conversion as the settings and the players' answers need it:
// leading blanks, a sign, and hexadecimal after "$" or "0x" are accepted.
// `ok` tells whether the text was an integer; the result is then 0.
int Str_To_Int(const QString& text, bool* ok);
// The integer of `text`, or `defaultValue` when it is none.
int Str_To_Int_Def(const QString& text, int defaultValue);
// "-1" and "0" and the empty text are quick; any other text must be an
// integer, else EConvertError is thrown.
int Str_To_Int_Safe(const QString& text);

// Appends `c` unless `text` is empty or already ends with it.
QString Add_Last_Char(const QString& text, QChar c);

// The user's login name; empty when it cannot be told.
QString Get_User_Name();
// The program's version, four dot-separated numbers, or "------".
QString Get_App_Version();

// The exception's class name, CR LF, "Message:" and its message, and when
// `extra` is not empty a further CR LF and `extra`.
QString Exception_Text(const std::exception& e, const QString& extra = {});

// Mode 0 reads and writes the `checked` state of a switch; mode 1 the
// control's integer `Tag` property (1 on, 0 off).
QString Switch_To_Str(const QObject* control, int mode);
// Sets the control on unless `text` is exactly "Off" or the control is
// disabled. Mode 0 goes through the switch's `checked` property, so its change
// handler runs only on a real change; mode 1 sets `Tag` without any event.
void Str_To_Switch(QObject* control, const QString& text, int mode);

// Whether a process runs whose executable file name is `name`, compared
// without regard to the case of the ASCII letters.
bool Is_Process_Running(const QString& name);
// The same for several names at once, from one look at the process table.
bool Is_Process_Running(const QStringList& names);
