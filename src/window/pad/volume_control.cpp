#include "volume_control.h"

#include "helpers.h"
#include "main_settings.h"
#include "pad_button.h"
#include "painted_value.h"
#include "tag.h"
#include "window_timings.h"

#include <QEvent>
#include <QSlider>
#include <QTimer>

using namespace Qt::StringLiterals;

VolumeControl::VolumeControl(QSlider* slider, PadButton* mute, std::function<void(int)> send, QObject* parent)
    : QObject(parent), m_slider(slider), m_mute(mute), m_send(std::move(send)) {
    T_Volume = makeWindowTimer(this, u"T_Volume"_s, windowTimings().volumeMs, true);
    T_Volume_Off = makeWindowTimer(this, u"T_Volume_Off"_s, windowTimings().volumeOffMs, true);
    connect(T_Volume, &QTimer::timeout, this, &VolumeControl::T_VolumeTimer);
    connect(T_Volume_Off, &QTimer::timeout, this, &VolumeControl::T_Volume_OffTimer);
    m_slider->installEventFilter(this);
    // Its symbol shows whether the player is muted.
    m_muteSymbol = new PaintedValue(m_mute, []() { return QVariant(Main_Settings.n_Volume_Mute); });
}

bool VolumeControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_slider && event->type() == QEvent::MouseButtonRelease) {
        scTB_VolumeMouseUp();
    }
    // The slider still gets the event.
    return QObject::eventFilter(watched, event);
}

void VolumeControl::scTB_VolumeMouseUp() {
    // Releases less than 500 ms apart send once, with the last value.
    Timer_Restart(T_Volume);
    setTag(m_slider, 1);
}

void VolumeControl::T_VolumeTimer() {
    Timer_Off(T_Volume);
    const int volume = m_slider->value();
    Main_Settings.n_Track_Pos_Volume = volume;
    // The slider holds the user's value until T_Volume_Off lets go of it.
    setTag(m_slider, 1);
    m_send(volume);
}

void VolumeControl::T_Volume_OffTimer() {
    Timer_Off(T_Volume_Off);
    setTag(m_slider, 0);
}

void VolumeControl::stop() {
    Timer_Off(T_Volume);
    Timer_Off(T_Volume_Off);
}

void VolumeControl::release() {
    stop();
    setTag(m_slider, 0);
}

void VolumeControl::Set_Volume() {
    if (tagOf(m_slider) == 0) {
        m_slider->setValue(Main_Settings.n_Pos_Volume);
        Main_Settings.n_Track_Pos_Volume = m_slider->value();
    } else {
        // The user's value stands until 2 s after the last answer.
        Timer_Restart(T_Volume_Off);
    }
    m_mute->setProperty("ImageIndex", Main_Settings.n_Volume_Mute == 1 ? 11 : 29);
    m_muteSymbol->updateIfChanged();
}

void VolumeControl::setVolumeHint(const QString& hint) {
    m_slider->setToolTip(hint);
    m_slider->setStatusTip(hint);
}
