/*
 * Keeps one process-wide set of timer intervals, made on first use, that setWindowTimings replaces
 * whole and windowTimings reads; makeWindowTimer builds a named QTimer owned by its parent.
 */
#include "window_timings.h"

#include "tag.h"

#include <QTimer>

namespace {

TWindowTimings& timings() {
    static TWindowTimings instance;
    return instance;
}

}  // namespace

const TWindowTimings& windowTimings() { return timings(); }

void setWindowTimings(const TWindowTimings& newTimings) { timings() = newTimings; }

QTimer* makeWindowTimer(QObject* parent, const QString& name, int interval, bool singleShot) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    setTag(timer, 0);
    return timer;
}
