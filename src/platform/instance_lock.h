#pragma once

#include <QString>
#include <memory>

namespace platform {

// A process-wide named lock that marks the first running instance. It is held
// until the object is destroyed or the process ends; the system releases it
// when the process dies, also after a crash.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when another process already holds the lock of this name.
    virtual bool alreadyExisted() const = 0;
};

// Creates (and, when free, takes) the lock named `name`.
std::unique_ptr<InstanceLock> createInstanceLock(const QString& name);

}  // namespace platform
