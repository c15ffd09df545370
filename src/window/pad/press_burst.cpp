#include "press_burst.h"

#include "helpers.h"
#include "module_trace.h"
#include "pad_button.h"
#include "tag.h"
#include "window_timings.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

PressBurst::PressBurst(SendFn send, QObject* parent) : QObject(parent), m_send(std::move(send)) {
    T_KeyPressOff = makeWindowTimer(this, u"T_KeyPressOff"_s, windowTimings().keyPressOffMs, true);
    connect(T_KeyPressOff, &QTimer::timeout, this, &PressBurst::T_KeyPressOffTimer);
}

void PressBurst::addPressButton(QAction* action, PadButton* button) { m_pressButtons.insert(action, button); }

void PressBurst::newPress(QAction* action) {
    // Its next run sends, as the first of a burst. A button held down stays
    // so: let go and pressed again in one go, it would be painted before its
    // request left.
    if (PadButton* button = pressButton(action); button != nullptr && button == m_burstButton) {
        m_burstButton = nullptr;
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
        if (button->isHeldDown()) {
            m_send(Sender, {});
        } else {
            const quint64 press = ++m_presses;
            holdUnpainted(button, press);
            m_send(Sender, [self = QPointer<PressBurst>(this), held = QPointer<PadButton>(button), press]() {
                if (self != nullptr && held != nullptr) {
                    self->paintHeldFaceIn(windowTimings().heldAfterWireMs, held, press);
                }
            });
        }
    }
    m_burstButton = button;
    button->setTag(1);
    button->setHeldDown(true);
    Timer_Restart(T_KeyPressOff);
}

void PressBurst::holdUnpainted(PadButton* button, quint64 press) {
    button->setHeldDownUnpainted(true);
    m_unpainted.insert(button, press);
    paintHeldFaceIn(windowTimings().heldPaintMs, button, press);
}

void PressBurst::paintHeldFaceIn(int ms, PadButton* button, quint64 press) {
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, held = QPointer<PadButton>(button), press]() {
        if (held != nullptr) {
            paintHeldFace(held, press);
        }
    });
}

void PressBurst::paintHeldFace(PadButton* button, quint64 press) {
    const auto waiting = m_unpainted.constFind(button);
    if (waiting == m_unpainted.cend() || *waiting != press) {
        return;
    }
    m_unpainted.erase(waiting);
    button->update();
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
    m_unpainted.remove(button);  // let go: painted up now
    if (button->tag() == 1) {
        button->setHeldDown(false);
        button->setTag(0);
    }
}
