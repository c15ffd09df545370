#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace platform {

// Six axis positions relative to the centre, each from -1.0 through 0.0
// (centre) to 1.0.
struct JoystickPositions {
    double x = 0;
    double y = 0;
    double z = 0;
    double r = 0;
    double u = 0;
    double v = 0;

    friend bool operator==(const JoystickPositions&, const JoystickPositions&) = default;
};

// The hat angle reported while the hat is centred.
inline constexpr float kPovCentred = -1.0F;

// A joystick or gamepad. Once active it reads the device every polling
// interval on the thread that owns it and reports what is pressed: a new
// button, a moved stick or a turned hat at once, a control that stays held
// again after the repeat delay. A device that goes away while active stops
// its reports; one that comes (back) is picked up without a new activation.
class Joystick : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // On: all six axes and the hat are reported; off: X and Y only.
    virtual void setAdvanced(bool on) = 0;
    virtual bool advanced() const = 0;
    // Milliseconds between readings of the device; 0 stops the readings.
    virtual void setPollingInterval(int ms) = 0;
    virtual int pollingInterval() const = 0;
    // Writing true tries to open the first joystick; reading afterwards tells
    // whether that worked. Writing false releases it.
    virtual void setActive(bool on) = 0;
    virtual bool active() const = 0;
    // The number of the joystick in use (for log lines).
    virtual int id() const = 0;

Q_SIGNALS:
    // The pressed buttons, bit 0 = button 1.
    void buttonDown(quint32 buttons);
    void moved(const platform::JoystickPositions& positions, quint32 buttons);
    // Degrees: 0 up, 90 right, 180 down, 270 left; kPovCentred when centred.
    void povChanged(float degree);
};

using JoystickFactory = std::function<std::unique_ptr<Joystick>()>;

// A new joystick service of the current factory (the system's by default).
std::unique_ptr<Joystick> createJoystick();
// Installs the factory that createJoystick uses (an empty one restores the
// system's) and returns the one it replaces.
JoystickFactory setJoystickFactory(JoystickFactory factory);

}  // namespace platform
