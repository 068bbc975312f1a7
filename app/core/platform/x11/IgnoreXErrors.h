#pragma once

#include <X11/Xlib.h>

namespace kv::x11 {

// While one lives, X errors on every Xlib connection are ignored. Windows and keycodes may
// vanish under us (a window closed while we look at it); Xlib's default reaction to such an
// error is to end the process.
class IgnoreXErrors {
public:
    IgnoreXErrors()
        : m_previous(XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }))
    {
    }
    ~IgnoreXErrors() { XSetErrorHandler(m_previous); }
    IgnoreXErrors(const IgnoreXErrors &) = delete;
    IgnoreXErrors &operator=(const IgnoreXErrors &) = delete;

private:
    XErrorHandler m_previous;
};

} // namespace kv::x11
