#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace kv::wayland {

// The interfaces a Wayland compositor offers as globals.
class WaylandGlobals {
public:
    // How long a compositor may take to list its globals. A socket that takes the connection
    // but never answers would otherwise hold the program before its first window; a working
    // compositor answers within milliseconds.
    static constexpr std::chrono::milliseconds kAnswerWithin {2000};

    // Connects to the display (empty: the client library's default), reads the globals in one
    // round trip and disconnects; nullopt when the display cannot be reached or does not
    // answer within the time.
    static std::optional<WaylandGlobals>
    ask(const std::string &display, std::chrono::milliseconds answerWithin = kAnswerWithin);

    bool offers(const std::string &interface) const { return m_interfaces.count(interface) > 0; }

private:
    std::set<std::string> m_interfaces;
};

} // namespace kv::wayland
