// Saves pictures of the main window, for a person to look at the pad's
// symbols: the default light style, a dark style with the player playing and
// muted, and mini mode; and the Settings tab with the About panel open. Usage: pad-screenshots OUTPUT_FOLDER [SUFFIX]
// Run it on a display of its own (scripts/screenshots uses Xvfb); it sends
// nothing anywhere, and its settings live in a temporary folder.

#include "about_panel.h"
#include "main_control.h"
#include "main_settings.h"
#include "settings.h"
#include "settings_tab.h"
#include "startup.h"
#include "state_view.h"
#include "switch_button.h"
#include "theme.h"
#include "win_restorer.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Shot {
    QString name;
    QString style;
    bool mini;
    bool about;  // the Settings tab with the About panel open
    QString playbackState;
    int mute;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: pad-screenshots OUTPUT_FOLDER [SUFFIX]\n", stderr);
        return 2;
    }
    const QDir out(args[1]);
    const QString suffix = args.value(2);
    QTemporaryDir home;

    const Shot shots[] = {
        {u"pad-default"_s, u"Smokey Quartz Kamri"_s, false, false, QString(), 0},
        {u"pad-dark"_s, u"Metro Black"_s, false, false, u"playing"_s, 1},
        {u"pad-mini"_s, u"Smokey Quartz Kamri"_s, true, false, u"paused"_s, 0},
        {u"about"_s, u"Smokey Quartz Kamri"_s, false, true, QString(), 0},
    };
    for (const Shot& shot : shots) {
        Load_Settings(std::make_unique<TWinRestorer>(home.filePath(u"qarn.ini"_s), kWhatSave));
        Settings.s_ActiveStyle = shot.style;
        Apply_Theme(shot.style);
        TF_Main_Control window;
        window.show();
        settle(300);
        if (shot.mini) {
            window.settingsTab()->scGPS_Mini_Control->setChecked(true);
        }
        if (shot.about) {
            window.findChild<QTabWidget*>(u"scGPPC_Main"_s)->setCurrentIndex(1);
            window.settingsTab()->scExP_About->setRolledUp(false);
        }
        Main_Settings.s_Playback_State = shot.playbackState;
        Main_Settings.n_Volume_Mute = shot.mute;
        window.stateView()->Set_Volume();
        window.stateView()->Repaint_Play_Pause();
        settle(500);
        const QString path = out.filePath(shot.name + suffix + u".png"_s);
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        window.close();
    }
    return 0;
}
