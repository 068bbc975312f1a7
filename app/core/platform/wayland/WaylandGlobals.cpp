/*
 * Learns what a compositor offers over a short-lived connection of its own: the registry listener
 * writes each announced interface name into the result's set while one round trip dispatches the
 * events.
 */
#include "core/platform/wayland/WaylandGlobals.h"

#include <wayland-client.h>

#include <memory>

namespace kv::wayland {

namespace {

void noteGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    // Two globals of the same interface, such as two seats, leave one entry.
    static_cast<std::set<std::string> *>(data)->insert(interface);
}

void forgetGlobal(void *, wl_registry *, uint32_t) { }

constexpr wl_registry_listener kListener {noteGlobal, forgetGlobal};

} // namespace

std::optional<WaylandGlobals> WaylandGlobals::ask(const std::string &display)
{
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> connection(
        wl_display_connect(display.empty() ? nullptr : display.c_str()), &wl_display_disconnect);
    if (!connection)
        return std::nullopt;
    WaylandGlobals globals;
    wl_registry *registry = wl_display_get_registry(connection.get());
    wl_registry_add_listener(registry, &kListener, &globals.m_interfaces);
    const bool answered = wl_display_roundtrip(connection.get()) >= 0;
    // Destroyed before the failure check, so the registry goes ahead of its connection on both
    // paths.
    wl_registry_destroy(registry);
    if (!answered)
        return std::nullopt;
    return globals;
}

} // namespace kv::wayland
