#include "press_burst.h"

#include "helpers.h"
#include "module_trace.h"
#include "pad_button.h"
#include "tag.h"
#include "window_timings.h"

#include <QTimer>

using namespace Qt::StringLiterals;

PressBurst::PressBurst(SendFn send, QObject* parent) : QObject(parent), m_send(std::move(send)) {
    T_KeyPressOff = makeWindowTimer(this, u"T_KeyPressOff"_s, windowTimings().keyPressOffMs, true);
    connect(T_KeyPressOff, &QTimer::timeout, this, &PressBurst::T_KeyPressOffTimer);
    m_heldPaint = new QTimer(this);
    m_heldPaint->setSingleShot(true);
    m_heldPaint->setTimerType(Qt::PreciseTimer);
    m_heldPaint->setInterval(windowTimings().heldPaintMs);
    connect(m_heldPaint, &QTimer::timeout, this, &PressBurst::paintHeldFaces);
}

void PressBurst::addPressButton(QAction* action, PadButton* button) { m_pressButtons.insert(action, button); }

void PressBurst::newPress(QAction* action) {
    if (PadButton* button = pressButton(action)) {
        KeyPressOff(button);
    }
}

void PressBurst::holdPress(QAction* action) {
    if (PadButton* button = pressButton(action)) {
        m_burstButton = button;
        button->setTag(1);
        button->setHeldDown(true);
        Timer_Restart(T_KeyPressOff);
    }
}

void PressBurst::KeyPressOn(QAction* Sender, PadButton* button) {
    Set_Module(u"KeyPressOn"_s, 828);
    // Only the first press of a burst sends: a held key's repeats do not. A
    // press of another button in between has ended this button's burst.
    if (button->tag() == 0 || button != m_burstButton) {
        m_send(Sender);
        if (!button->isHeldDown()) {
            // Its paint waits until the request is on the wire.
            button->setHeldDownUnpainted(true);
            m_unpainted.append(button);
            m_heldPaint->start();
        }
    }
    m_burstButton = button;
    button->setTag(1);
    button->setHeldDown(true);
    Timer_Restart(T_KeyPressOff);
}

void PressBurst::paintHeldFaces() {
    for (PadButton* button : std::as_const(m_unpainted)) {
        button->update();
    }
    m_unpainted.clear();
}

void PressBurst::T_KeyPressOffTimer() {
    Set_Module(u"T_KeyPressOffTimer"_s, 936);
    Timer_Off(T_KeyPressOff);
    m_burstButton = nullptr;
    for (PadButton* button : std::as_const(m_releaseOrder)) {
        KeyPressOff(button);
    }
    Q_EMIT burstEnded();
}

void PressBurst::KeyPressOff(PadButton* button) {
    Set_Module(u"KeyPressOff"_s, 832);
    if (button->tag() == 1) {
        button->setHeldDown(false);
        button->setTag(0);
    }
}
