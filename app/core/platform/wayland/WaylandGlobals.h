#pragma once

#include <optional>
#include <set>
#include <string>

namespace kv::wayland {

// The interfaces a Wayland compositor offers as globals.
class WaylandGlobals {
public:
    // Connects to the display (empty: the client library's default), reads the globals in one
    // round trip and disconnects; nullopt when the display cannot be reached.
    static std::optional<WaylandGlobals> ask(const std::string &display);

    bool offers(const std::string &interface) const { return m_interfaces.count(interface) > 0; }

private:
    std::set<std::string> m_interfaces;
};

} // namespace kv::wayland
