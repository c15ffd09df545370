/*
 * Sets QT_XCB_NO_MITSHM for the `QApplication` constructor only, unless it was already set, and
 * catches exceptions thrown while events are delivered.
 */
#include "application.h"

#include "module_trace.h"

namespace {

constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";

}  // namespace

bool QarnApplication::s_choseTransport = false;

int& QarnApplication::withPixelsOverTheConnection(int& argc) {
    // Runs in the base-class initializer, so the variable is set before the display connection is
    // made.
    s_choseTransport = !qEnvironmentVariableIsSet(kNoSharedMemory);
    if (s_choseTransport) {
        qputenv(kNoSharedMemory, "1");
    }
    return argc;
}

QarnApplication::QarnApplication(int& argc, char** argv) : QApplication(withPixelsOverTheConnection(argc), argv) {
    // The display is connected: the choice was read.
    if (s_choseTransport) {
        qunsetenv(kNoSharedMemory);
    }
}

bool QarnApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ApplicationEventsException(&e);
    } catch (...) {
        ApplicationEventsException(nullptr);
    }
    // After an exception has been logged, the event counts as not handled.
    return false;
}
