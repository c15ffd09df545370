#pragma once

#include <QString>
#include <memory>

namespace platform {

// A short notice on the desktop, through the session's notification service
// (where the user of a file manager sees what happened).
class DesktopNotices {
public:
    virtual ~DesktopNotices() = default;
    // Shows the notice; returns whether a service took it (none: false).
    virtual bool show(const QString& summary, const QString& body) = 0;
};

DesktopNotices& desktopNotices();
std::unique_ptr<DesktopNotices> setDesktopNotices(std::unique_ptr<DesktopNotices> notices);

}  // namespace platform
