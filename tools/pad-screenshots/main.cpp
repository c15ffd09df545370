// Saves pictures of the windows for a person to look at: the pad at the
// default size, at the smallest size and tall (with the number pad showing
// the players), on the default light style and on dark ones, mini mode, the
// pad with no player set, the Settings tab, the About panel open, and the
// whole screen with the log window opened for the first time.
// Usage: pad-screenshots OUTPUT_FOLDER [SUFFIX]
// Run it on a display of its own (scripts/screenshots uses Xvfb); its players
// are addresses on 127.0.0.1 where nothing listens, and its settings live in
// a temporary folder per picture.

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
#include <QFile>
#include <QScreen>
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

enum class View { Pad, Settings, About, LogFirstTime };

struct Shot {
    QString name{};
    QString style{};
    View view = View::Pad;
    QSize size = {};          // empty: the window's default size
    bool players = true;      // four players set, else none
    bool playerKeys = false;  // the number pad shows the players
    bool mini = false;
    QString playbackState = u"playing"_s;
    int mute = 0;
};

// Four players with long names; the first is active and plays a film.
const QByteArray kPlayers =
    "[Players]\n"
    "Players=Dune HD Pro 4K II [127.0.0.1:9]|Zidoo Z9X Pro [127.0.0.1:9529]|Zappiti One SE 4K HDR [127.0.0.1:8080]|"
    "Dune HD Max Vision 4K [127.0.0.1:10]|\n"
    "Active_Player=Dune HD Pro 4K II [127.0.0.1:9]\n";

void showPlaying(TF_Main_Control& window, const Shot& shot) {
    Main_Settings.s_Player_State = u"file_playback"_s;
    Main_Settings.s_Title = u"Big Buck Bunny (Director's Cut, 4K HDR remaster).mkv"_s;
    Main_Settings.s_Playback_State = shot.playbackState;
    Main_Settings.n_PosCurr = 1234;
    Main_Settings.n_PosMaxVal = 5400;
    Main_Settings.n_Volume_Mute = shot.mute;
    Main_Settings.n_Pos_Volume = 40;
    window.stateView()->Set_Volume();
    window.stateView()->Set_Track();
    window.stateView()->Set_Status_Bar();
    window.stateView()->Repaint_Play_Pause();
}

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
    const QString light = u"Smokey Quartz Kamri"_s;
    const QSize smallest(430, 220);
    const QSize tall(431, 900);

    const Shot shots[] = {
        {.name = u"pad-default"_s, .style = light},
        {.name = u"pad-smallest"_s, .style = light, .size = smallest},
        {.name = u"pad-tall-players"_s, .style = light, .size = tall, .playerKeys = true},
        {.name = u"pad-no-player"_s, .style = light, .players = false},
        {.name = u"pad-mini"_s, .style = light, .mini = true, .playbackState = u"paused"_s},
        {.name = u"pad-dark"_s, .style = u"Metro Black"_s, .mute = 1},
        {.name = u"pad-dark-smallest"_s, .style = u"Carbon"_s, .size = smallest},
        {.name = u"pad-dark-tall-players"_s, .style = u"Carbon"_s, .size = tall, .playerKeys = true},
        {.name = u"pad-blue-tall"_s, .style = u"Metro Blue"_s, .size = tall},
        {.name = u"settings"_s, .style = light, .view = View::Settings},
        {.name = u"settings-dark"_s, .style = u"Metro Blue"_s, .view = View::Settings},
        {.name = u"settings-auric"_s, .style = u"Auric"_s, .view = View::Settings},
        {.name = u"about"_s, .style = light, .view = View::About},
        {.name = u"log-first-time"_s, .style = light, .view = View::LogFirstTime},
    };
    for (const Shot& shot : shots) {
        QTemporaryDir home;
        const QString ini = home.filePath(u"qarn.ini"_s);
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly) || file.write(shot.players ? kPlayers : QByteArray()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(ini));
            return 1;
        }
        file.close();
        Load_Settings(std::make_unique<TWinRestorer>(ini, kWhatSave));
        Settings.s_ActiveStyle = shot.style;
        Settings.s_Show_Number = shot.playerKeys ? u"On"_s : u"Off"_s;
        Apply_Theme(shot.style);
        TF_Main_Control window;
        window.show();
        if (!shot.size.isEmpty()) {
            window.resize(shot.size);
        }
        settle(300);
        if (shot.mini) {
            window.settingsTab()->scGPS_Mini_Control->setChecked(true);
        }
        if (shot.view == View::Settings || shot.view == View::About) {
            window.findChild<QTabWidget*>(u"scGPPC_Main"_s)->setCurrentIndex(1);
        }
        if (shot.view == View::About) {
            window.settingsTab()->scExP_About->setRolledUp(false);
        }
        if (shot.view == View::LogFirstTime) {
            window.settingsTab()->scGPS_Show_Log->setChecked(true);
        }
        if (shot.players) {
            showPlaying(window, shot);
        }
        settle(500);
        const QString path = out.filePath(shot.name + suffix + u".png"_s);
        // The log window's place only shows on the whole screen.
        const QPixmap picture = shot.view == View::LogFirstTime ? window.screen()->grabWindow(0) : window.grab();
        if (!picture.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        window.close();
    }
    return 0;
}
