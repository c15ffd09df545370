// Start-up: one running instance, the settings read once, then one of three
// roads: open a media path without a window, end at once, or run the window.

#include "application.h"
#include "instance_lock.h"
#include "main_control.h"
#include "player_entry.h"
#include "settings.h"
#include "startup.h"
#include "system_info.h"
#include "termination.h"
#include "win_restorer.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QStringList commandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

// Opens the given path on the active player without any window, then ends.
int windowlessOpen(int argc, char** argv, const QStringList& args) {
    QCoreApplication app(argc, argv);
    Settings.s_Param1 = args.value(1);
    Settings.s_Param2 = args.value(2);
    Settings.n_Thread = 0;
    Settings.n_TypePlayer = Type_Player(Settings.s_ActivePlayer);
    // The media-open pipeline (Media_Play) runs here once it exists; it sends
    // its request on this thread before returning.
    WinRestorer.reset();
    return 0;
}

int normalStart(int argc, char** argv) {
    QarnApplication app(argc, argv);
    const std::unique_ptr<TF_Main_Control> window = Open_Main_Window();
    // A desktop session that logs out, or Ctrl+C in a terminal, closes the
    // window the normal way so that the settings are saved.
    platform::onTerminationRequest(window.get(), [&window]() { window->close(); });
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("qarn"));
    const QStringList args = commandLine(argc, argv);

    // Held for the life of the process; the system lets go of it at the end.
    const std::unique_ptr<platform::InstanceLock> instanceLock =
        platform::createInstanceLock(QStringLiteral("QARN_IP"));
    Load_Settings(TWinRestorer::Create(true, kWhatSave));

    const bool anotherInstance = instanceLock->alreadyExisted();
    const bool hasArguments = args.size() > 1;
    const bool showControlOff = Settings.s_Show_Control == u"Off"_s;
    if (hasArguments && (anotherInstance || showControlOff)) {
        return windowlessOpen(argc, argv, args);
    }
    if (anotherInstance) {
        return 0;
    }
    return normalStart(argc, argv);
}
