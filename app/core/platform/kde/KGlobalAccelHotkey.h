#pragma once

#include <string>

namespace kv::kde {

// Keyvane's hotkey as a KDE global shortcut: the launch action of its desktop entry
// ("Keyvane.desktop", written first) registered with the global shortcut service
// (kglobalaccel), which starts the entry's program when the key is pressed, on Wayland and X11.
// Registering again with another letter replaces the key.
class KGlobalAccelHotkey {
public:
    struct Result {
        bool ok = false;
        std::string reason; // why not, for the user
    };
    static Result install(char letter);
};

} // namespace kv::kde
