#pragma once

#include "core/platform/FocusGuard.h"

namespace kv {

// The guard of a session where the window with the keyboard focus cannot be known (GNOME on
// Wayland, a session where nothing can be typed): it remembers nothing, and keys go wherever
// the focus is.
class NoFocusGuard : public FocusGuard {
public:
    void remember() override { }
    bool stillThere() override { return true; }
    bool rememberedNoWindow() override { return false; }
    bool rememberedOwnWindow() override { return false; }
    std::string rememberedTitle() override { return {}; }
};

} // namespace kv
