/*
 * Small shared helpers: rounding and integer division with halves going to the even neighbour,
 * lenient integer parsing in decimal or hexadecimal, text and exception formatting, on/off state
 * of controls through Qt properties, and a check of running processes against executable names.
 * Str_To_Int does the parsing for the Def and Safe variants. The process check capitalises the
 * wanted names once, then compares each name of one process-table snapshot in place.
 */
#include "helpers.h"

#include "errors.h"
#include "process_table.h"
#include "style_table.h"
#include "system_info.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

// A name holding "Dark" (case-sensitive) is dark without a lookup; any other name is dark only
// when the style table has a row for it marked dark.
bool Is_Dark_Style(const QString& name) {
    if (name.contains(u"Dark"_s)) {
        return true;
    }
    const TStyleRow* row = Find_Style(name);
    return row != nullptr && row->dark;
}

void Timer_Off(QTimer* timer) { timer->stop(); }

void Timer_Restart(QTimer* timer) {
    timer->stop();
    timer->start();
}

int Round_Half_Even(double value) {
    // nearbyint follows the rounding mode; the default mode is half to even.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    // A position far beyond a tiny duration must not overflow.
    return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

qint64 Divide_Half_Even(qint64 numerator, qint64 denominator) {
    // Division truncates toward zero, so the remainder has the numerator's sign; its doubled
    // magnitude against the denominator tells below, at or past the half. E.g. 7/2: quotient 3,
    // doubled rest 2 equals 2, 3 is odd, so 4; -5/2: quotient -2 is even and stays.
    qint64 quotient = numerator / denominator;
    const qint64 twiceRest = std::llabs(numerator % denominator) * 2;
    // Rounding away from zero moves a negative quotient down.
    const qint64 away = numerator < 0 ? -1 : 1;
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0)) {
        quotient += away;
    }
    return quotient;
}

int Str_To_Int(const QString& text, bool* ok) {
    *ok = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The sign comes before the "$" or "0x" prefix, so "-$10" gives -16 while "$-10" fails.
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is no integer.
    if (i >= n) {
        return 0;
    }
    // Decimal must fit a signed 32-bit value; hexadecimal may use all 32 bits.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t ch = text[i].unicode();
        int digit = -1;
        if (ch >= u'0' && ch <= u'9') {
            digit = ch - u'0';
        } else if (base == 16 && ch >= u'a' && ch <= u'f') {
            digit = ch - u'a' + 10;
        } else if (base == 16 && ch >= u'A' && ch <= u'F') {
            digit = ch - u'A' + 10;
        }
        // Any other character, a trailing blank included, makes the whole text fail.
        if (digit < 0) {
            return 0;
        }
        value = value * base + digit;
        // Checking after each digit keeps value within qint64 however long the text is.
        if (value > limit) {
            return 0;
        }
    }
    *ok = true;
    // Hexadecimal above 0x7FFFFFFF wraps to a negative int ("$FFFFFFFF" gives -1); negating in
    // unsigned arithmetic lets "-2147483648" reach the int minimum.
    const auto bits = static_cast<quint32>(value);
    return negative ? static_cast<int>(0U - bits) : static_cast<int>(bits);
}

int Str_To_Int_Def(const QString& text, int defaultValue) {
    bool ok = false;
    const int value = Str_To_Int(text, &ok);
    return ok ? value : defaultValue;
}

int Str_To_Int_Safe(const QString& text) {
    // The empty text gives 0 here instead of an exception, though Str_To_Int rejects it.
    if (text == u"-1"_s) {
        return -1;
    }
    if (text.isEmpty() || text == u"0"_s) {
        return 0;
    }
    bool ok = false;
    const int value = Str_To_Int(text, &ok);
    if (!ok) {
        throw EConvertError(u'\'' + text + u"' is not a valid integer value"_s);
    }
    return value;
}

QString Add_Last_Char(const QString& text, QChar c) {
    if (text.isEmpty() || text.endsWith(c)) {
        return text;
    }
    return text + c;
}

QString Get_User_Name() { return platform::systemInfo().userName(); }

QString Get_App_Version() {
    const QString version = platform::systemInfo().fileVersion();
    return version.isEmpty() ? QStringLiteral("------") : version;
}

QString Exception_Text(const std::exception& e, const QString& extra) {
    QString text = Exception_Class_Name(e) + u"\r\nMessage:"_s + Exception_Message(e);
    if (!extra.isEmpty()) {
        text += u"\r\n"_s + extra;
    }
    return text;
}

QString Switch_To_Str(const QObject* control, int mode) {
    // Any mode other than 0 reads Tag; a missing property reads as false or 0 and so gives "Off".
    const bool on = mode == 0 ? control->property("checked").toBool() : control->property("Tag").toInt() != 0;
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

void Str_To_Switch(QObject* control, const QString& text, int mode) {
    const QVariant enabled = control->property("enabled");
    // A control with no enabled property counts as enabled; a disabled one is set off whatever the
    // text.
    const bool on = text != u"Off"_s && (!enabled.isValid() || enabled.toBool());
    if (mode == 0) {
        control->setProperty("checked", on);
    } else if (mode == 1) {
        control->setProperty("Tag", on ? 1 : 0);
    }
}

namespace {

// Only a to z change, matching the per-character rule of sameAsciiUpper.
QString asciiUpper(QString text) {
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return text;
}

}  // namespace

bool Is_Process_Running(const QString& name) { return Is_Process_Running(QStringList{name}); }

namespace {

// Equal when `name`, with a-z taken as A-Z, reads `upper` (already in capitals).
bool sameAsciiUpper(QStringView name, QStringView upper) {
    if (name.size() != upper.size()) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if ((c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c) != upper[i].unicode()) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Is_Process_Running(const QStringList& names) {
    QStringList wanted;
    for (const QString& name : names) {
        wanted << asciiUpper(name);
    }
    // Colons count as separators too, so "C:app.exe" still yields the file name.
    const auto separator = [](QChar c) { return c == u'\\' || c == u'/' || c == u':'; };
    // Hundreds of processes with up to three names each: compared in place,
    // from the end of each name, without a capitalised copy or a search for
    // the last separator.
    const QList<QStringList> processes = platform::processTable().snapshot();
    for (const QStringList& processNames : processes) {
        for (const QString& text : processNames) {
            for (const QString& upper : wanted) {
                // start is where `upper` would begin if the text ended with it: for
                // C:\Tools\app.exe (16 characters) and APP.EXE it is 9, and text[8] is the
                // backslash.
                const qsizetype start = text.size() - upper.size();
                if (start < 0) {
                    continue;
                }
                // The whole name, or its file name: what follows the last separator.
                if (start == 0 || separator(text[start - 1])) {
                    // A wanted name holding a separator matches only the entire text, never a tail
                    // of it.
                    if (sameAsciiUpper(QStringView(text).sliced(start), upper) &&
                        (start == 0 || std::none_of(upper.cbegin(), upper.cend(), separator))) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}
