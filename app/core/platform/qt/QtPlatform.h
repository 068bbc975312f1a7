#pragma once

#include "core/platform/Platform.h"
#include "core/platform/SessionKind.h"

#include <memory>

namespace kv {

// The real desktop services of the Qt build, owned together.
class QtPlatform {
public:
    // programTitle: the title of boxes that have none of their own.
    explicit QtPlatform(const QString &programTitle = QStringLiteral("Keyvane"));
    ~QtPlatform();
    Platform &platform() { return *m_platform; }
    // This session's kind, decided once when the services were made: every choice that
    // depends on the desktop reads from it.
    const Session &session() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<Platform> m_platform;
};

} // namespace kv
