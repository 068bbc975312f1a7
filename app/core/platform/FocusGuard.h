#pragma once

#include <string>

namespace kv {

// The window the keys are meant for, as closely as the session lets a program know it: noted
// before any window of ours shows, and looked at again before keys are typed.
class FocusGuard {
public:
    virtual ~FocusGuard() = default;
    // Notes the window that has the keyboard focus now (before any window of ours shows).
    virtual void remember() = 0;
    // True when the remembered window has the keyboard focus now. A guard that cannot tell
    // (GNOME on Wayland) says true: keys go wherever the focus is.
    virtual bool stillThere() = 0;
    // True when, at remember(), no application window had the focus (none, the root, the
    // window manager's own): there is no window the keys were meant for.
    virtual bool rememberedNoWindow() = 0;
    // True when, at remember(), a window of a running Keyvane had the focus (see
    // isKeyvaneWindow): keys must never be typed there.
    virtual bool rememberedOwnWindow() = 0;
    // The remembered window's title (UTF-8); empty where the session does not tell it. Private
    // like a mail subject: never logged or shown.
    virtual std::string rememberedTitle() = 0;
    // After our window hid: where the focus fell to no window, gives it back to the remembered
    // one, where the session lets a program do that (X11, the foreign toplevel manager);
    // elsewhere it does nothing.
    virtual void restore() { }
};

} // namespace kv
