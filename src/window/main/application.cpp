#include "application.h"

#include "module_trace.h"

QarnApplication::QarnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QarnApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ApplicationEventsException(&e);
    } catch (...) {
        ApplicationEventsException(nullptr);
    }
    return false;
}
