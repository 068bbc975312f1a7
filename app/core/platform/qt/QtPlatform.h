#pragma once

#include "core/platform/Platform.h"

#include <memory>

namespace kv {

// The real desktop services of the Qt build, owned together.
class QtPlatform {
public:
    // programTitle: the title of boxes that have none of their own. otherKeyvaneRunning: another
    // Keyvane was running when this one started (posix::InstanceLock); where the desktop cannot
    // tell which window has the focus, the other's windows may have it, and nothing is typed.
    explicit QtPlatform(const QString &programTitle = QStringLiteral("Keyvane"),
                        bool otherKeyvaneRunning = false);
    ~QtPlatform();
    Platform &platform() { return *m_platform; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<Platform> m_platform;
};

} // namespace kv
