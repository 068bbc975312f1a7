#pragma once

#include <string>

namespace kv::portal {

// Which window has the keyboard focus, on a desktop whose compositor can be asked (KWin): the
// portal's keys go wherever the focus is, so they are sent only while it is where it was.
class FocusGuard {
public:
    virtual ~FocusGuard() = default;
    // Notes the active window now (before any window of ours shows).
    virtual void remember() = 0;
    // True when the active window is the remembered one.
    virtual bool isRemembered() = 0;
    // True when no window was active when remember() was called.
    virtual bool rememberedNone() = 0;
    // True when the window active at remember() was one of a running Keyvane (isKeyvaneWindow).
    virtual bool rememberedOwn() = 0;
    // The title (UTF-8) of the window active at remember(); empty where it is not known.
    virtual std::string rememberedTitle() { return {}; }
};

} // namespace kv::portal
