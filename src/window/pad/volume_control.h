#pragma once

#include "command_dispatch.h"

#include <QObject>

#include <functional>

class PadButton;
class PaintedValue;
class QSlider;
class QTimer;

// The volume slider and the Mute button. Releases of the slider less than
// 500 ms apart send once, with the last value (T_Volume); the user's value
// then stands against the players' answers until 2 s after the last of them
// (T_Volume_Off). Send writes the slider's hint through IVolumeHintView.
class VolumeControl : public QObject, public IVolumeHintView {
    Q_OBJECT
public:
    // `send` sends the volume command with the slider's value.
    VolumeControl(QSlider* slider, PadButton* mute, std::function<void(int volume)> send, QObject* parent);

    // Shows the answer's volume and mute state.
    void Set_Volume();
    void setVolumeHint(const QString& hint) override;

    void scTB_VolumeMouseUp();
    void T_VolumeTimer();
    void T_Volume_OffTimer();
    // Stops both timers (closing).
    void stop();
    // Lets go of the user's value (another player became active): the
    // slider follows the next answer at once.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* m_slider;
    PadButton* m_mute;
    PaintedValue* m_muteSymbol = nullptr;
    std::function<void(int)> m_send;
    QTimer* T_Volume = nullptr;
    QTimer* T_Volume_Off = nullptr;
};
