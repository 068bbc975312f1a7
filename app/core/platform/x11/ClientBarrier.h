#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace kv::x11
{

// A barrier with the client that owns the focused window: wait() returns once that client has
// handled every event the server sent it before the call (key presses, keymap notifications).
// It rides on the window manager's ping (_NET_WM_PING), which the client answers from its
// event loop in order with its other events. Clients that do not take part in the ping
// protocol cannot be waited for; callers then fall back to fixed pauses.
class ClientBarrier
{
public:
    explicit ClientBarrier(Display *display);
    ~ClientBarrier();
    ClientBarrier(const ClientBarrier &) = delete;
    ClientBarrier &operator=(const ClientBarrier &) = delete;

    bool isSupported() const { return m_client != None; }
    // False when the client did not answer in time (or cannot be pinged).
    bool wait(std::chrono::milliseconds timeout);

private:
    Display *m_display;
    Window m_root;
    Window m_client = None;
    Atom m_protocols = None;
    Atom m_ping = None;
};

} // namespace kv::x11
