#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::wayland {

// A keymap made for typing text rather than for a keyboard: every symbol has a key of its own
// and is that key's only level, so what a key gives depends on no layout, shift level, Caps
// Lock or group. One more key is Alt, whose modifier map is Mod1, for the notation's Alt
// strokes. A compositor takes a virtual keyboard's modifiers from what it is told rather than
// from its keys, so the sender tells it (kAltMask) beside pressing the key.
//
// Keycodes stay within X's range (8..255), so XWayland, which takes the keymap over for its X
// clients, can hold every key.
class TextKeymap {
public:
    // Keys for so many symbols fit X's keycode range beside the Alt key.
    static constexpr std::size_t kMaxSymbols = 246;

    // keysyms: distinct symbols, at most kMaxSymbols of them (more are left off).
    explicit TextKeymap(const std::vector<std::uint32_t> &keysyms);

    // The keymap in the XKB text format (v1), as a compositor compiles it.
    const std::string &text() const { return m_text; }

    // The key (an evdev key code: the keymap's keycode less 8) that gives the symbol.
    std::optional<std::uint32_t> keyOf(std::uint32_t keysym) const;
    // The key that holds Alt, and the modifier mask Alt is then (Mod1, the fourth of X's eight
    // real modifiers).
    std::uint32_t altKey() const;
    static constexpr std::uint32_t kAltMask = 1u << 3;

private:
    std::vector<std::uint32_t> m_keysyms; // the symbol of keycode kFirstKeycode + index
    std::string m_text;
};

} // namespace kv::wayland
