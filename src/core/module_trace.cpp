/*
 * Keeps one process-wide trace of the routine last named and its checkpoint, guarded by one mutex
 * so any thread can record or copy it. Set_Module counts how often the same name arrives in a row.
 * Once that count passes 19, it logs the run once and restarts the count.
 * ApplicationEventsException reads the trace to build its single log line.
 */
#include "module_trace.h"

#include "errors.h"
#include "log_router.h"

#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace {

QMutex g_traceMutex;
TModuleTrace g_trace;
int n_Cnt_Module = 0;

}  // namespace

void Set_Module(const QString& name, int checkpoint) {
    int repeats = 0;
    {
        QMutexLocker lock(&g_traceMutex);
        if (checkpoint > 0) {
            g_trace.n_Line = checkpoint;
        }
        g_trace.s_Pred_Module = g_trace.s_Module;
        g_trace.s_Module = name;
        // A new name sets the count to 0 and a repeat adds one, so the 21st call in a row with one
        // name reaches 20 and is logged.
        n_Cnt_Module = g_trace.s_Module == g_trace.s_Pred_Module ? n_Cnt_Module + 1 : 0;
        if (n_Cnt_Module > 19) {
            repeats = n_Cnt_Module;
            n_Cnt_Module = 0;
        }
    }
    // The log call comes after the lock is released, because Add_Log can run the sink on this
    // thread and a sink that records a module would otherwise wait on the same mutex.
    if (repeats > 0) {
        Add_Log(u"Module: "_s + name + u'[' + QString::number(repeats) + u']');
    }
}

void Set_Line(int checkpoint) {
    if (checkpoint > 0) {
        QMutexLocker lock(&g_traceMutex);
        g_trace.n_Line = checkpoint;
    }
}

TModuleTrace Module_Trace() {
    QMutexLocker lock(&g_traceMutex);
    return g_trace;
}

void Reset_Module_Count() {
    QMutexLocker lock(&g_traceMutex);
    n_Cnt_Module = 0;
}

void ApplicationEventsException(const std::exception* e) {
    // "Exception" is recorded first, so the routine that was running appears as the predecessor in
    // the line.
    Set_Module(QStringLiteral("Exception"), 0);
    const TModuleTrace trace = Module_Trace();
    QString className = QStringLiteral("unknown");
    QString message;
    if (e != nullptr) {
        className = Exception_Class_Name(*e);
        message = Exception_Message(*e);
    }
    // The declaring unit is the namespace of the class; C++ has no unit scope.
    const qsizetype cut = className.lastIndexOf(u"::"_s);
    const QString unit = cut < 0 ? QString() : className.first(cut);
    const QString scope;
    const QString stack;
    Add_Log(u"Exception: ["_s + QString::number(trace.n_Line) + u"] "_s + trace.s_Pred_Module + u"->"_s +
            trace.s_Module + u": "_s + unit + u'[' + scope + u"] ["_s + className + u"] ["_s + stack + u"] ["_s +
            message + u']');
}
