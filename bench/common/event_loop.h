#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

// Sleeps in the event loop until `done` holds; false after `ms` without it.
// `done` is looked at whenever the loop has handled what woke it and is about
// to sleep again, and every `lookMs` besides, for what another thread changes
// without waking this one.
template <typename Done>
bool waitFor(Done done, int ms, int lookMs = 10) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    const auto look = [&]() {
        if (done()) {
            loop.quit();
        }
    };
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, look);
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &loop, look);
    again.start(lookMs);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ms);
    loop.exec();
    return done();
}

// Sleeps in the event loop for `ms`, handling what comes.
inline void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Wakes the main thread's event loop from another thread, so that a waitFor
// there looks again at once.
inline void wakeMainThread() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), []() {}, Qt::QueuedConnection);
}
