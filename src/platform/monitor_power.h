#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// The computer's display.
class MonitorPower {
public:
    // Called once, on the calling thread, with the name of the way that
    // switched the display off, or with an empty name when none could.
    using Report = std::function<void(const QString& way)>;

    virtual ~MonitorPower() = default;
    // Asks the display to switch off; it comes back with the next input.
    // Returns at once; `report` follows when the answer is known.
    virtual void switchOff(Report report) = 0;
};

// Tries several ways one after the other until one acts: the desktops differ
// in what they let a program do with the display.
class MonitorPowerChain final : public MonitorPower {
public:
    // One way to switch the display off: it calls `done` exactly once, with
    // true when it acted.
    struct Way {
        QString name;
        std::function<void(std::function<void(bool acted)> done)> attempt;
    };

    explicit MonitorPowerChain(std::vector<Way> ways) : m_ways(std::move(ways)) {}
    void switchOff(Report report) override;

private:
    std::shared_ptr<const std::vector<Way>> ways() const;

    std::vector<Way> m_ways;
};

MonitorPower& monitorPower();
std::unique_ptr<MonitorPower> setMonitorPower(std::unique_ptr<MonitorPower> power);

}  // namespace platform
