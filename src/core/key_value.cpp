/*
 * Pulls one value out of text in several loosely parsed layouts, picked by a numeric mode, plus
 * simple tag wrapping and reading. formOf maps a mode to a prefix before the value, a suffix after
 * it and a working copy of the text, often with the suffix appended so the last entry also ends.
 * Get_Param takes what lies between the first prefix and the next suffix; a two-digit mode then
 * strips quotes or blanks from it. Unknown modes give an empty result.
 */
#include "key_value.h"

using namespace Qt::StringLiterals;

namespace {

const QChar kQuote = u'"';

struct Form {
    QString prefix;
    QString suffix;
    QString working;
};

bool formOf(const QString& text, const QString& key, int mode, Form* form) {
    const QString quotedKey = kQuote + key + kQuote + u':';
    switch (mode) {
        case 0:
            *form = {u"<param name=\""_s + key + u"\" value=\""_s, QStringLiteral("\"/>"), text};
            return true;
        case 1:
        case 11:
            *form = {quotedKey, QStringLiteral(",\""), QString(text).remove(u'}') + u",\""_s};
            return true;
        case 2:
        case 21:
            *form = {quotedKey, QStringLiteral("</>"), text + u"</>"_s};
            return true;
        case 3:
        case 31:
        case 4:
        case 41:
            *form = {quotedKey, QStringLiteral("\","), QString(text).remove(u'}') + u"\","_s};
            return true;
        case 5:
        case 51:
            *form = {key + u':', QStringLiteral(","), QString(text).replace(u'}', u',') + u','};
            return true;
        case 6:
        case 61: {
            const QString working = text + u';';
            // The form without a blank wins wherever it stands.
            const QString prefix = working.contains(key + u'=') ? QString(key + u'=') : QString(key + u" ="_s);
            *form = {prefix, QStringLiteral(";"), working};
            return true;
        }
        case 7:
        case 71:
            *form = {u'<' + key + u'>', u"</"_s + key + u'>', text};
            return true;
        default:
            return false;
    }
}

}  // namespace

QString Trim_Controls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1].unicode() <= u' ') {
        --end;
    }
    return text.sliced(begin, end - begin);
}

QString Get_Param(const QString& text, const QString& key, int mode) {
    Form form;
    if (!formOf(text, key, mode, &form)) {
        return {};
    }
    const qsizetype at = form.working.indexOf(form.prefix);
    if (at < 0) {
        return {};
    }
    const qsizetype start = at + form.prefix.size();
    const qsizetype end = form.working.indexOf(form.suffix, start);
    if (end < 0) {
        return {};
    }
    QString value = form.working.sliced(start, end - start);
    switch (mode) {
        case 11:
        case 21:
        case 31:
            // Drops the first and last character, so "x" with its quotes gives x; two characters
            // or fewer give empty.
            value = value.size() > 2 ? value.sliced(1, value.size() - 2) : QString();
            if (mode == 31) {
                value.remove(kQuote);
            }
            break;
        case 41: {
            // Two characters are skipped: for {"k": "v"} the slice is a blank, a quote, v and a
            // quote, which becomes v once the closing quote goes.
            value = value.size() > 2 ? value.sliced(2) : QString();
            // The last pair of an object ends at the appended quote, so its
            // own closing quote (and the blanks before the brace) are still there.
            qsizetype end = value.size();
            while (end > 0 && value[end - 1].unicode() <= u' ') {
                --end;
            }
            // A quote preceded by a backslash is an escaped character of the value and stays.
            if (end > 0 && value[end - 1] == kQuote && !(end > 1 && value[end - 2] == u'\\')) {
                value.truncate(end - 1);
            }
            break;
        }
        case 51:
            // Mode 51 values may be quoted or not; every quote is removed, not just an outer pair.
            value = Trim_Controls(value.remove(kQuote));
            break;
        case 61:
        case 71:
            value = Trim_Controls(value);
            break;
        default:
            break;
    }
    return value;
}

// The value goes in as it is, with no escaping of angle brackets.
QString Make_Tag(const QString& value, const QString& tag) { return u'<' + tag + u'>' + value + u"</"_s + tag + u'>'; }

QString Get_Tag(const QString& text, const QString& tag) {
    const QString open = u'<' + tag + u'>';
    const qsizetype openAt = text.indexOf(open);
    if (openAt < 0) {
        return {};
    }
    const qsizetype closeAt = text.indexOf(u"</"_s + tag + u'>', openAt + 1);
    const qsizetype start = openAt + open.size();
    // closeAt is -1 when no closing tag follows, which is below start, so one test covers both
    // cases.
    if (closeAt < start) {
        return {};
    }
    return text.sliced(start, closeAt - start);
}
