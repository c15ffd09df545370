/*
 * Sends each diagnostic line to one installed sink. Add_Log first cuts the line to the shared
 * bound. On the main thread it calls the sink at once; from any other thread it posts a queued
 * call to the application object. The sink and the bound are function-local statics, so both exist
 * on first use.
 */
#include "log_router.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

LogSink& sink() {
    static LogSink instance;
    return instance;
}

std::atomic<qsizetype>& lineBound() {
    static std::atomic<qsizetype> instance = 1024;
    return instance;
}

void deliver(const QString& text) {
    if (sink()) {
        sink()(text);
    }
}

}  // namespace

qsizetype Log_Line_Bound() { return lineBound().load(); }

void Set_Log_Line_Bound(qsizetype characters) { lineBound().store(characters); }

QString Bound_Log_Line(const QString& text) {
    const qsizetype bound = Log_Line_Bound();
    if (text.size() <= bound) {
        return text;
    }
    qsizetype keep = bound;
    // When the cut would leave a high surrogate as the last character, one less is kept so the
    // pair stays whole; with bound 1024 and a high surrogate at index 1023, 1023 characters are
    // kept.
    if (keep > 0 && text[keep - 1].isHighSurrogate()) {
        --keep;  // a character is not cut in half
    }
    return text.first(keep) + u"... ("_s + QString::number(text.size()) + u" characters)"_s;
}

void Add_Log(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;  // no window can exist yet
    }
    // The line is cut here, so only the bounded text is captured by the posted call.
    const QString line = Bound_Log_Line(text);
    if (QThread::currentThread() == app->thread()) {
        deliver(line);
        return;
    }
    // Posted events are handled in order, so each thread's lines stay in order.
    QMetaObject::invokeMethod(
        app, [line]() { deliver(line); }, Qt::QueuedConnection);
}

void Set_Log_Sink(LogSink newSink) { sink() = std::move(newSink); }
