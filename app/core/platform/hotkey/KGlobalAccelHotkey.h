#pragma once

#include "core/platform/hotkey/HotkeyRegistrar.h"

#include <string>

namespace kv::kde {

// Keyvane's hotkey as a KDE global shortcut: the launch action of its desktop entry
// ("Keyvane.desktop", written first) registered with the global shortcut service
// (kglobalaccel), which starts the entry's program when the key is pressed, on Wayland and X11.
// Registering again with another letter replaces the key.
class KGlobalAccelHotkey : public HotkeyRegistrar {
public:
    HotkeyRegistration registerKey(char letter, const std::filesystem::path &program) override;
    QString unregisterKey() override;

    using Result = ServiceAnswer;
    static Result install(char letter);
    // Forgets the launch action's shortcut, so that the key is free again; other shortcuts of
    // the entry's component are not touched.
    static Result uninstall();
};

} // namespace kv::kde
