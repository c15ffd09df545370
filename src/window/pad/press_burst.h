#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class PadButton;
class QAction;
class QTimer;

// A press burst: a key held down repeats its action, but only the first
// press sends; the action's pad button shows held down until 150 ms after the
// last press (T_KeyPressOff). A burst is the run of presses of one button: a
// press of another button ends it, so that commands given one after another
// (Play, Stop, Play, from the server or by clicks) are all sent, however
// soon they follow each other. burstEnded() tells the joystick, whose pending
// command and remembered names end with the burst. A press that sends shows
// its held-down face just after its request is on the wire: a paint first (a
// trip to the display) would hold the request back, and a paint in the same
// turn would keep from the processor what the request wakes on this machine.
class PressBurst : public QObject {
    Q_OBJECT
public:
    // Told once that the press's request is on the wire, or that there is none.
    using OnWire = std::function<void()>;
    using SendFn = std::function<void(QAction*, OnWire)>;

    // `send` sends an action's command (the first press of a burst) and
    // calls the OnWire it is given once, at once or later.
    PressBurst(SendFn send, QObject* parent);

    // The pad button that a burst of `action` holds down.
    void addPressButton(QAction* action, PadButton* button);
    // The buttons a burst's end lets go of, in this order.
    void setReleaseOrder(QList<PadButton*> buttons) { m_releaseOrder = std::move(buttons); }
    PadButton* pressButton(QAction* action) const { return m_pressButtons.value(action); }

    // A new press of the key of `action`: its next run sends, also within a burst.
    void newPress(QAction* action);
    // A repeat of the key of `action` that sends nothing: its pad button
    // stays held down, as through a burst.
    void holdPress(QAction* action);

    void KeyPressOn(QAction* Sender, PadButton* button);
    void KeyPressOff(PadButton* button);
    void T_KeyPressOffTimer();

Q_SIGNALS:
    // The burst is over: every held button is let go.
    void burstEnded();

private:
    // Holds `button` down unpainted until press number `press` has its request
    // on the wire, or windowTimings().heldPaintMs has passed: a request that
    // waits behind others to a slow player does not keep the face from showing.
    void holdUnpainted(PadButton* button, quint64 press);
    // Paints `button` held down `ms` from now, if it still waits for press
    // number `press`.
    void paintHeldFaceIn(int ms, PadButton* button, quint64 press);
    void paintHeldFace(PadButton* button, quint64 press);

    SendFn m_send;
    QHash<QAction*, PadButton*> m_pressButtons;
    QList<PadButton*> m_releaseOrder;

    QTimer* T_KeyPressOff = nullptr;
    // Buttons held down and not yet painted so, by the press they wait for:
    // the word of an earlier press paints no later one.
    QHash<PadButton*, quint64> m_unpainted;
    quint64 m_presses = 0;
    // The button of the burst running now, if any.
    PadButton* m_burstButton = nullptr;
};
