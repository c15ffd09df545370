// Start-up: one running instance, the settings read once, then one of three
// roads: open a media path without a window, end at once, or run the window.

#include "application.h"
#include "file_name_codec.h"
#include "font_warmup.h"
#include "instance_lock.h"
#include "main_control.h"
#include "media_open.h"
#include "qt_options.h"
#include "settings.h"
#include "startup.h"
#include "system_info.h"
#include "termination.h"
#include "win_restorer.h"
#include "windowless_open.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

QStringList commandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << decodeFileName(QByteArray(argv[i]));  // a path keeps the bytes of its name
    }
    return args;
}

// Opens the given path on the active player without any window, then ends
// with the status of the open.
int windowlessOpen(int argc, char** argv, const QStringList& args) {
    QCoreApplication app(argc, argv);
    const int status = Windowless_Open(args.value(1), args.value(2));
    // The request's reply and the network's own helpers go away now, not
    // with the process: no event loop runs after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    WinRestorer.reset();
    if (liveShareScans() > 0) {
        // A scan is stuck in a call to a share that stopped answering: the
        // process ends now, without running the destructors of what that
        // thread might touch should the call ever return.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

int normalStart(int argc, char** argv) {
    // The font configuration is read while the display connection is made;
    // the window's first text needs it.
    const std::unique_ptr<platform::FontWarmUp> fonts = platform::startFontWarmUp();
    QarnApplication app(argc, argv);
    fonts->wait();
    // A desktop session that logs out, a closed terminal or Ctrl+C closes the
    // window the normal way so that the settings are saved. A request that
    // comes while the window is being shown (the start pumps events) is kept
    // and acted on once it is up.
    bool endRequested = false;
    const std::unique_ptr<TF_Main_Control> window = Open_Main_Window([&endRequested](TF_Main_Control& shown) {
        platform::onTerminationRequest(&shown, [&shown, &endRequested]() {
            endRequested = true;
            if (shown.isVisible()) {
                shown.close();
            }
        });
    });
    if (endRequested) {
        window->close();
        return 0;
    }
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("qarn"));
    platform::holdTerminationRequests();
    // Qt's own options (-style fusion ...) are no media path.
    const QStringList args = withoutQtOptions(commandLine(argc, argv));

    // Held for the life of the process; the system lets go of it at the end.
    const std::unique_ptr<platform::InstanceLock> instanceLock =
        platform::createInstanceLock(QStringLiteral("QARN_IP"));
    Load_Settings(TWinRestorer::Create(true, kWhatSave));

    const bool anotherInstance = instanceLock->alreadyExisted();
    const bool hasArguments = args.size() > 1;
    const bool showControlOff = Settings.s_Show_Control == u"Off"_s;
    if (hasArguments && (anotherInstance || showControlOff)) {
        // Nothing to save on this road: a request ends it at once, after the
        // playlist being written, if any, has gone.
        platform::endOnTerminationRequest();
        return windowlessOpen(argc, argv, args);
    }
    if (anotherInstance) {
        return 0;
    }
    return normalStart(argc, argv);
}
