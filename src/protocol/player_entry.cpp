/*
 * Reads and builds the text entries that name players, each a name followed by an address in
 * brackets. Type_Player picks the family by substring. Host_From_Player and Name_From_Player split
 * the entry at its last "[". Found_Player_Entry builds a new entry from a reported name, which
 * Clean_Reported_Name first strips of the characters that would break that split.
 */
#include "player_entry.h"

#include "module_trace.h"

#include <algorithm>

using namespace Qt::StringLiterals;

int Type_Player(const QString& entry) {
    Set_Module(QStringLiteral("Type_Player"), 892);
    if (entry.contains(u"Dune"_s)) {
        return pfDune;
    }
    if (entry.contains(u"Zidoo"_s)) {
        return pfZidoo;
    }
    if (entry.contains(u"Zappiti"_s)) {
        return pfZappiti;
    }
    // An entry with no family word at all, an empty one included, also counts as Dune.
    return pfDune;
}

QString Host_From_Player(const QString& entry) {
    const qsizetype open = entry.lastIndexOf(u'[');
    if (open < 0) {
        return {};
    }
    const qsizetype close = entry.indexOf(u']', open + 1);
    if (close < 0) {
        return {};
    }
    // Hand-written entries come with stray blanks: "[192.168.1.20 ]".
    return entry.sliced(open + 1, close - open - 1).trimmed();
}

QString Name_From_Player(const QString& entry) {
    const qsizetype open = entry.lastIndexOf(u'[');
    return open < 0 ? QString() : entry.first(open).trimmed();
}

QString Clean_Reported_Name(const QString& reported) {
    QString name;
    name.reserve(std::min(reported.size(), kMaxReportedNameLength));
    for (const QChar c : reported) {
        if (c == u'[' || c == u']' || c == u'|') {
            continue;
        }
        // Line breaks would split the entry in the settings file; format
        // characters (direction overrides) would make it read otherwise.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            continue;
        }
        name += c;
    }
    name = name.trimmed();
    // The length is checked after trimming, so blanks at either end never count against the limit.
    if (name.size() > kMaxReportedNameLength) {
        name.truncate(kMaxReportedNameLength);
        // Never half a surrogate pair at the cut.
        if (name.back().isHighSurrogate()) {
            name.chop(1);
        }
        name = name.trimmed();
    }
    return name;
}

QString Found_Player_Entry(const QString& family, const QString& reportedName, const QString& address) {
    const QString name = Clean_Reported_Name(reportedName);
    return (name.isEmpty() ? family : family + u' ' + name) + u" ["_s + address + u']';
}
