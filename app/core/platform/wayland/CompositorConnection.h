#pragma once

#include <memory>
#include <string>

struct wl_display;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;

namespace kv::wayland {

class ToplevelWatch;

// A connection to the compositor of our own, apart from the toolkit's, shared by the virtual
// keyboard sender and the foreign-toplevel focus guard: the guard's look before a key and the
// key go over one connection, in order. It is opened at its first use: the focus remembered
// before any window of ours shows, or the first send.
class CompositorConnection {
public:
    // display: the Wayland display ("" for the client library's default).
    explicit CompositorConnection(std::string display);
    ~CompositorConnection();
    CompositorConnection(const CompositorConnection &) = delete;
    CompositorConnection &operator=(const CompositorConnection &) = delete;

    // Connects at the first call, with the globals and the toplevels' first states; false when
    // the compositor cannot be reached or offers no seat and virtual keyboard manager.
    bool open();
    // True when open() was called before: the states are then as of the last round trip.
    bool opened() const { return m_tried; }
    // False when the connection broke.
    bool roundtrip();
    // True when the connection broke (a round trip or a flush failed).
    bool broken() const;

    // Valid once open() said true.
    wl_display *display() const;
    wl_seat *seat() const;
    zwp_virtual_keyboard_manager_v1 *keyboards() const;
    // The foreign toplevel manager's view; null where the compositor offers none.
    ToplevelWatch *toplevels() const;

private:
    struct Globals;
    std::string m_displayName;
    bool m_tried = false;
    std::unique_ptr<Globals> m_globals; // null unless open() succeeded
};

} // namespace kv::wayland
