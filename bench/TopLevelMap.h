#pragma once

// Waits for the X server to map the next top-level window (a child of the root: a program's own
// window, or the frame a window manager maps around it). The caller selects SubstructureNotify
// on the root before it starts what it times, so no map can slip past.

#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <optional>

namespace bench {

using Clock = std::chrono::steady_clock;

// Milliseconds from start to the map; nullopt when 30 s pass first or when stillWaiting()
// (asked between events) says to give up.
template <typename StillWaiting>
std::optional<double> millisToTopLevelMap(Display *display, Clock::time_point start,
                                          StillWaiting stillWaiting)
{
    const Window root = DefaultRootWindow(display);
    pollfd fd {ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() - start < std::chrono::seconds(30)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root)
                return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        if (!stillWaiting())
            return std::nullopt;
        poll(&fd, 1, 5);
    }
    return std::nullopt;
}

} // namespace bench
