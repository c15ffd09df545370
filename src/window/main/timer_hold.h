#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

// Holds back the turns of a window's timers (its QTimers named "T_...")
// while the window waits for a synchronous request: the wait lets the window
// repaint, but no poll, volume send, status push or joystick command may run
// in the middle of it. A one-shot timer whose turn fell into the hold has it
// once the hold ends (unless it was stopped meanwhile); a repeating timer
// skips the turns that fell into it and keeps its period. Holds nest; the
// outermost one counts.
class TTimerHold : public QObject {
    Q_OBJECT
public:
    explicit TTimerHold(QObject* window, QObject* parent = nullptr);

    void begin();
    void end();
    bool isHolding() const { return m_depth > 0; }

    // Holds for the lifetime of a scope.
    class Scope {
    public:
        explicit Scope(TTimerHold& hold) : m_hold(hold) { m_hold.begin(); }
        ~Scope() { m_hold.end(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TTimerHold& m_hold;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* m_window;
    int m_depth = 0;
    QList<QPointer<QTimer>> m_watched;
    // The timers whose turn was held back.
    QList<QPointer<QTimer>> m_missed;
};
