#include "log_router.h"

#include <QCoreApplication>
#include <QThread>

namespace {

LogSink& sink() {
    static LogSink instance;
    return instance;
}

void deliver(const QString& text) {
    if (sink()) {
        sink()(text);
    }
}

}  // namespace

void Add_Log(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;  // no window can exist yet
    }
    if (QThread::currentThread() == app->thread()) {
        deliver(text);
        return;
    }
    // Posted events are handled in order, so each thread's lines stay in order.
    QMetaObject::invokeMethod(
        app, [text]() { deliver(text); }, Qt::QueuedConnection);
}

void Set_Log_Sink(LogSink newSink) { sink() = std::move(newSink); }
