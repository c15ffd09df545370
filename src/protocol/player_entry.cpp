#include "player_entry.h"

#include "module_trace.h"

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
    return pfDune;
}

QString Host_From_Player(const QString& entry) {
    const qsizetype open = entry.indexOf(u'[');
    const qsizetype close = entry.indexOf(u']');
    if (open < 0 || close < 0 || close < open) {
        return {};
    }
    return entry.sliced(open + 1, close - open - 1);
}

QString Name_From_Player(const QString& entry) {
    const qsizetype open = entry.indexOf(u'[');
    return open < 0 ? QString() : entry.first(open).trimmed();
}
