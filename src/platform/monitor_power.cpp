#include "monitor_power.h"

namespace platform {
namespace {

// Tries ways[index] and, when it did not act, the ones after it.
void tryFrom(std::shared_ptr<const std::vector<MonitorPowerChain::Way>> ways, std::size_t index,
             MonitorPower::Report report) {
    if (index >= ways->size()) {
        report(QString());
        return;
    }
    const MonitorPowerChain::Way& way = (*ways)[index];
    way.attempt([ways, index, report = std::move(report)](bool acted) mutable {
        if (acted) {
            report((*ways)[index].name);
        } else {
            tryFrom(std::move(ways), index + 1, std::move(report));
        }
    });
}

}  // namespace

std::shared_ptr<const std::vector<MonitorPowerChain::Way>> MonitorPowerChain::ways() const {
    // A copy per request: a slow answer may outlive this object.
    return std::make_shared<const std::vector<Way>>(m_ways);
}

void MonitorPowerChain::switchOff(Report report) {
    tryFrom(
        ways(), 0, report ? std::move(report) : [](const QString&) {});
}

}  // namespace platform
