#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <vector>

// Whether the companion program runs, asked without holding up the window:
// the process table is read on a thread of its own (on a busy computer it
// lists hundreds of processes), and an answer serves for
// `windowTimings().companionMs`, since the push comes after every answer.
// When the companion was not running and no process has started since,
// the answer stands without a reading; one in `kRereadAllSnapshots` looks
// reads anyway, for a process that replaced its program in place.
class CompanionCheck final : public QObject {
    Q_OBJECT

public:
    explicit CompanionCheck(QObject* parent = nullptr);
    // Waits for a reading under way.
    ~CompanionCheck() override;

    // Calls `then` with the answer: at once while the last answer serves,
    // else on this object's thread when a new reading is done. Calls that
    // wait for the same reading follow in the order they came.
    void whenKnown(std::function<void(bool running)> then);
    // The calls still waiting are dropped.
    void cancel();
    // True when the companion is known not to run without a new reading:
    // the last answer still serves, or no process has started since it.
    bool knownNotRunning();

private:
    void read();
    void answer(bool running, std::optional<qint64> lastStarted);
    bool quietSinceReading() const;

    QThreadPool m_pool;
    std::vector<std::function<void(bool)>> m_waiting;
    bool m_reading = false;
    bool m_running = false;
    QDeadlineTimer m_serves{0};  // expired: no answer yet
    std::optional<qint64> m_lastStarted;  // as the last reading began
    int m_quietLooks = 0;  // answers given since without a reading
};
