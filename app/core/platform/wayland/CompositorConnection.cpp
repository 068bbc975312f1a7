/*
 * Connects to a Wayland compositor and binds the seat, the virtual keyboard manager and, where
 * offered, the foreign toplevel manager. open() lets the registry's events fill a Globals during
 * two round trips and keeps it in m_globals only when seat and keyboard manager both arrived. The
 * other methods work on m_globals, whose null means not yet opened as well as failed.
 */
#include "core/platform/wayland/CompositorConnection.h"

#include "core/platform/wayland/ToplevelWatch.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstring>

namespace kv::wayland {

struct CompositorConnection::Globals {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *keyboards = nullptr;
    std::unique_ptr<ToplevelWatch> toplevels;

    ~Globals()
    {
        // Members are destroyed only after this body, so without the reset the watch would outlive
        // the connection disconnected below.
        toplevels.reset();
        if (keyboards)
            zwp_virtual_keyboard_manager_v1_destroy(keyboards);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t)
    {
        auto *g = static_cast<Globals *>(data);
        // With several seats the first one announced is kept.
        if (!g->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            g->seat
                = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1 *>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
            g->toplevels = std::make_unique<ToplevelWatch>(
                static_cast<zwlr_foreign_toplevel_manager_v1 *>(wl_registry_bind(
                    registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1)));
        }
    }
    // libwayland aborts on an event whose listener entry is null, so the empty handler must stay.
    static void globalRemoved(void *, wl_registry *, uint32_t) { }
    static constexpr wl_registry_listener kRegistry {global, globalRemoved};
};

CompositorConnection::CompositorConnection(std::string display)
    : m_displayName(std::move(display))
{
}

CompositorConnection::~CompositorConnection() = default;

bool CompositorConnection::open()
{
    // A failed attempt is final: later calls return false without connecting again.
    if (m_tried)
        return m_globals != nullptr;
    m_tried = true;
    wl_display *display
        = wl_display_connect(m_displayName.empty() ? nullptr : m_displayName.c_str());
    if (!display)
        return false;
    auto g = std::make_unique<Globals>();
    // Set before any return, since ~Globals disconnects it unconditionally.
    g->display = display;
    g->registry = wl_display_get_registry(display);
    // The listener keeps the address of the heap object, which stays the same when g moves into
    // m_globals.
    wl_registry_add_listener(g->registry, &Globals::kRegistry, g.get());
    // The globals, then the toplevels the manager reports with their states.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0)
        return false;
    // A missing toplevel manager is no failure; without seat or keyboards, g closes the connection
    // on return.
    if (g->seat && g->keyboards)
        m_globals = std::move(g);
    return m_globals != nullptr;
}

bool CompositorConnection::roundtrip()
{
    // The call returns the number of events dispatched, so 0 is success and -1 failure.
    return m_globals && wl_display_roundtrip(m_globals->display) >= 0;
}

bool CompositorConnection::broken() const
{
    // Also true before open() has succeeded. A display error is fatal and stays set.
    return !m_globals || wl_display_get_error(m_globals->display) != 0;
}

wl_display *CompositorConnection::display() const
{
    return m_globals->display;
}

wl_seat *CompositorConnection::seat() const
{
    return m_globals->seat;
}

zwp_virtual_keyboard_manager_v1 *CompositorConnection::keyboards() const
{
    return m_globals->keyboards;
}

ToplevelWatch *CompositorConnection::toplevels() const
{
    // Unlike the three accessors above, this may be called before open() or after it failed.
    return m_globals ? m_globals->toplevels.get() : nullptr;
}

} // namespace kv::wayland
