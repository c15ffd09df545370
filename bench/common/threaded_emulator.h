#pragma once

#include "event_loop.h"
#include "player_emulator.h"

#include <QThread>

// A player emulator on a thread of its own, listening on 127.0.0.1, so that
// its answers do not wait for the event loop of the program it answers.
class ThreadedEmulator {
public:
    explicit ThreadedEmulator(emulator::Family family) : m_player(new emulator::PlayerEmulator(family)) {
        m_thread.start();
        m_player->moveToThread(&m_thread);
        // A wait on the main thread for a request looks again as soon as one is in.
        QObject::connect(m_player, &emulator::PlayerEmulator::requestReceived, m_player, wakeMainThread,
                         Qt::DirectConnection);
        QMetaObject::invokeMethod(
            m_player, [this]() { m_listening = m_player->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ThreadedEmulator() {
        QMetaObject::invokeMethod(
            m_player, [this]() { delete m_player; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ThreadedEmulator(const ThreadedEmulator&) = delete;
    ThreadedEmulator& operator=(const ThreadedEmulator&) = delete;

    bool isListening() const { return m_listening; }
    // Its recording and state may be read from any thread.
    emulator::PlayerEmulator& player() { return *m_player; }

private:
    QThread m_thread;
    emulator::PlayerEmulator* m_player;
    bool m_listening = false;
};
