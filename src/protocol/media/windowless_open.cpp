/*
 * Opens one media path on the active player with no window involved. It fills the shared settings
 * with the absolute path, the verb and the player family, then lets TMediaOpen scan and request on
 * this thread. While that runs, a temporary log sink keeps the last "Error: [" line. When nothing
 * opened, that line is added to the outcome text that goes to stderr and a desktop notice.
 */
#include "windowless_open.h"

#include "desktop_notice.h"
#include "file_name_codec.h"
#include "log_router.h"
#include "media_open.h"
#include "media_target.h"
#include "open_outcome.h"
#include "player_entry.h"
#include "settings.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int Windowless_Open(const QString& path, const QString& verb) {
    Settings.s_Param1 = absoluteMediaPath(path);
    Settings.s_Param2 = verb;
    Settings.n_Thread = 0;
    Settings.n_TypePlayer = Type_Player(Settings.s_ActivePlayer);
    // No window shows the log here; its last failure line tells the details.
    QString failure;
    Set_Log_Sink([&failure](const QString& line) {
        if (line.startsWith(u"Error: ["_s)) {
            failure = line;
        }
    });
    TOpenResult result;
    {
        // Returns once the player answered or the open time-out ran out.
        TMediaOpen mediaOpen;
        mediaOpen.Media_Play();
        result = mediaOpen.lastResult();
    }
    // The sink is cleared before `failure` goes out of scope, since the sink's lambda holds it by
    // reference.
    Set_Log_Sink({});
    if (result.outcome != TOpenOutcome::Opened) {
        QString text = openOutcomeText(result);
        if (!failure.isEmpty()) {
            text += u" ("_s + failure + u')';
        }
        std::fputs(encodeFileName(u"qarn: "_s + text + u'\n').constData(), stderr);
        std::fflush(stderr);
        platform::desktopNotices().show(u"QARN: nothing opened"_s, text);
    }
    return openExitStatus(result.outcome);
}
