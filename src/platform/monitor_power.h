#pragma once

#include <memory>

namespace platform {

// The computer's display.
class MonitorPower {
public:
    virtual ~MonitorPower() = default;
    // Asks the display to switch off; it comes back with the next input.
    // Returns at once and reports nothing: where the system offers no way,
    // nothing happens.
    virtual void switchOff() = 0;
};

MonitorPower& monitorPower();
std::unique_ptr<MonitorPower> setMonitorPower(std::unique_ptr<MonitorPower> power);

}  // namespace platform
