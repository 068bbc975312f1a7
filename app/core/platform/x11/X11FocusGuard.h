#pragma once

#include "core/platform/FocusGuard.h"

#include <string>

namespace kv::x11 {

class X11Connection;

// The X input focus: the window that had it at remember(), and whether its top-level has it
// now. The focused window is noted over the first questions (see X11Connection); the rest
// (its top-level, whether it is the window manager's own, its class) is looked up at the
// first closer look, on the own connection.
//
// A sender that types over the same connection asks stillThere() under its server grab, so
// no focus change can fall between the look and the key.
class X11FocusGuard : public FocusGuard {
public:
    // connection: shared with the sender, outlives the guard.
    explicit X11FocusGuard(X11Connection &connection);

    void remember() override;
    // True also when nothing was remembered (or the display cannot be reached): the keys go
    // where the focus is. A window closed since remember() never has the focus again.
    bool stillThere() override;
    bool rememberedNoWindow() override;
    bool rememberedOwnWindow() override;
    // Read with the focus, in the same questions (_NET_WM_NAME, else WM_NAME); where the
    // focused window is a child of the application's window and carries no title, the
    // application window's is read when first asked.
    std::string rememberedTitle() override;
    // Only where the focus fell to no application window (none, the root, or a window manager
    // helper that manages no client): never takes it from a window the user chose.
    void restore() override;

private:
    void resolve();
    bool focusInRememberedTop();

    X11Connection &m_connection;
    unsigned long m_rememberedFocus = 0;
    unsigned long m_rememberedTop = 0; // 0 while not yet looked up
    unsigned long m_rememberedClient = 0;
    std::string m_rememberedTitle;
    bool m_noWindowFocused = false;
    bool m_ownWindowFocused = false;
};

} // namespace kv::x11
