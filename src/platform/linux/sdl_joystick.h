#pragma once

#include "joystick.h"

#include <QTimer>

#include <functional>
#include <memory>

class QFileSystemWatcher;

struct _SDL_GameController;
struct _SDL_Joystick;

namespace platform {

struct SdlLibrary;

// The joystick service on SDL2's joystick and game controller subsystems (no
// video). A pad that SDL recognises reports in a fixed layout: buttons Cross/A
// 1, Circle/B 2, Square/X 3, Triangle/Y 4, L1 5, R1 6, Select/Back 7, Start 8,
// left stick press 9, right stick press 10, Guide 11; the left stick on X and
// Y, the right stick on U (horizontal) and R (vertical), the two triggers on
// Z (L2 towards +1, R2 towards -1) and the d-pad as the hat. Any other
// joystick reports its own buttons, its first six axes as X, Y, Z, R, U, V and
// its first hat.
class SdlJoystick final : public Joystick {
    Q_OBJECT
public:
    static constexpr int kRepeatDelay = 500;
    // How often an active service without a device looks for one.
    static constexpr int kNoDeviceInterval = 2000;

    explicit SdlJoystick(QObject* parent = nullptr);
    ~SdlJoystick() override;

    void setAdvanced(bool on) override { m_advanced = on; }
    bool advanced() const override { return m_advanced; }
    void setPollingInterval(int ms) override;
    int pollingInterval() const override { return m_pollingInterval; }
    void setActive(bool on) override;
    bool active() const override { return m_active; }
    int id() const override { return m_id; }

    // Reads the device once and reports what changed or is due again (the
    // polling timer calls it; tests call it to read at a moment they choose).
    void poll();
    // Whether a device is open right now (false while it is unplugged).
    bool deviceOpen() const { return m_joystick != nullptr; }
    void setRepeatDelay(int ms) { m_repeatDelay = ms; }
    // The clock the repeat delay is measured with, in milliseconds.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    const QTimer& pollTimer() const { return m_timer; }

private:
    struct Reading {
        quint32 buttons = 0;
        JoystickPositions positions;
        float pov = kPovCentred;
    };

    bool openFirst();
    void closeDevice();
    void updateTimer();
    void watchForDevices(bool on);
    Reading read() const;

    bool m_advanced = false;
    bool m_active = false;
    bool m_subsystemUp = false;
    int m_pollingInterval = 0;
    int m_repeatDelay = kRepeatDelay;
    int m_id = 0;
    const SdlLibrary* m_sdl = nullptr;  // loaded at the first activation
    _SDL_Joystick* m_joystick = nullptr;
    _SDL_GameController* m_controller = nullptr;
    QTimer m_timer;
    std::unique_ptr<QFileSystemWatcher> m_devices;  // while active without a device
    std::function<qint64()> m_clock;

    // What was last reported, and when.
    Reading m_last;
    qint64 m_buttonsAt = 0;
    qint64 m_movedAt = 0;
    qint64 m_povAt = 0;
};

}  // namespace platform
