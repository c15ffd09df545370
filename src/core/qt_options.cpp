#include "qt_options.h"

using namespace Qt::StringLiterals;

namespace {

// Qt's options that take the next argument as their value (or "=value").
const QStringList kWithValue = {
    u"-platform"_s,
    u"-platformpluginpath"_s,
    u"-platformtheme"_s,
    u"-plugin"_s,
    u"-qwindowgeometry"_s,
    u"-geometry"_s,
    u"-qwindowtitle"_s,
    u"-title"_s,
    u"-qwindowicon"_s,
    u"-icon"_s,
    u"-session"_s,
    u"-display"_s,
    u"-name"_s,
    u"-style"_s,
    u"-stylesheet"_s,
};
// Qt's options that stand alone.
const QStringList kAlone = {
    u"-reverse"_s, u"-widgetcount"_s, u"-testability"_s, u"-nograb"_s, u"-dograb"_s, u"-sync"_s,
};

}  // namespace

QStringList withoutQtOptions(const QStringList& args) {
    QStringList result;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (i == 0) {
            result << args[i];
            continue;
        }
        QString option = args[i];
        if (option.startsWith(u"--"_s)) {
            option.remove(0, 1);  // Qt takes "--style" as "-style"
        }
        const QString name = option.section(u'=', 0, 0);
        if (kAlone.contains(option) || option.startsWith(u"-qmljsdebugger="_s)) {
            continue;
        }
        if (kWithValue.contains(name)) {
            if (name == option) {
                ++i;  // its value follows
            }
            continue;
        }
        result << args[i];
    }
    return result;
}
