#pragma once

#include <QString>
#include <memory>

namespace platform {

// Facts about the running program and its user.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The login name of the user running the program; empty when unknown.
    virtual QString userName() const = 0;
    // The program's version as four dot-separated numbers; empty when unknown.
    virtual QString fileVersion() const = 0;
    // Full path of the running executable.
    virtual QString executablePath() const = 0;
};

SystemInfo& systemInfo();
std::unique_ptr<SystemInfo> setSystemInfo(std::unique_ptr<SystemInfo> info);

}  // namespace platform
