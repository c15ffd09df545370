#pragma once

#include <memory>
#include <utility>

namespace platform {

// Holds the implementation of one operating-system service. Code asks the
// provider for the service; tests install a fake and restore the real one.
template <typename Service>
class Provider {
public:
    using Factory = std::unique_ptr<Service> (*)();

    explicit Provider(Factory makeDefault) : m_makeDefault(makeDefault) {}

    Service& get() {
        if (!m_service) {
            m_service = m_makeDefault();
        }
        return *m_service;
    }
    // Installs `service` and returns the one it replaces (may be null).
    std::unique_ptr<Service> set(std::unique_ptr<Service> service) {
        return std::exchange(m_service, std::move(service));
    }

private:
    Factory m_makeDefault;
    std::unique_ptr<Service> m_service;
};

// The operating system's own implementation of `Service`. The folder of each
// system (linux/, ...) defines one for every service; CMakeLists.txt picks the
// folder.
template <typename Service>
std::unique_ptr<Service> makeNative();

// The one provider of `Service` in the process.
template <typename Service>
Provider<Service>& providerOf() {
    static Provider<Service> instance(&makeNative<Service>);
    return instance;
}

}  // namespace platform
