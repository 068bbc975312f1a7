#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv::wayland {

// The keymap the compositor hands its clients now, read over a short connection of our own
// (never the toolkit's): the keymap's text and the layout in effect. The layout is known only
// when the compositor says it, which it does to the client with the keyboard focus.
struct SeatKeymap {
    std::string keymap;
    std::optional<std::uint32_t> layout;

    // Of the display named ("" for the default); nullopt when there is no such Wayland display,
    // no seat with a keyboard, or no keymap in XKB's text form.
    static std::optional<SeatKeymap> read(const std::string &display);
};

} // namespace kv::wayland
