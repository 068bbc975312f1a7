#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::wayland {

// Keymaps made for typing text rather than for a keyboard: every symbol to type has a key and a
// level of its own, so what arrives depends on no layout of the user's, nor on Caps Lock.
//
// Programs that take a key's position for its meaning (X programs under Xwayland, browsers'
// own key handling) must see keys where a keyboard has them, so characters sit only on ordinary
// character keys, the positions that give characters in every common layout (the alphanumeric
// block, the key beside the left Shift, Space), never on the positions of modifiers, Escape,
// function, media or keypad keys. The named keys (Tab, Enter, F1, ...) and the modifiers sit on
// their own keys. ASCII sits where the us layout has it, in every keymap; the other symbols
// take the third and fourth levels (AltGr, as European layouts do) and the key beside the left
// Shift. More symbols than one keymap holds go on to further keymaps, each with the same ASCII,
// named keys and modifiers: the sender switches keymaps where a text needs it. Characters beyond
// Latin-1 are given as their Unicode keysyms, whatever keysym they are asked for by.
//
// Caps Lock is taken by every key and leads to the level the other modifiers give, so no client
// turns a letter's case because a lock is on. A compositor takes a virtual keyboard's
// modifiers from what it is told rather than from its keys, so the sender tells it the mask of
// a key's modifiers beside pressing their keys.
//
// Keycodes stay within X's range (8..255), so Xwayland, which takes the keymap over for its X
// clients, can hold every key.
class TextKeymap {
public:
    // Evdev key codes of the modifiers, on their own positions (left Shift, right Alt as AltGr,
    // left Alt) and their masks: Shift, Mod5 (the third level), Mod1 (Alt).
    static constexpr std::uint32_t kShiftKey = 42;
    static constexpr std::uint32_t kLevel3Key = 100;
    static constexpr std::uint32_t kAltKey = 56;
    static constexpr std::uint32_t kShiftMask = 1u << 0;
    static constexpr std::uint32_t kLevel3Mask = 1u << 7;
    static constexpr std::uint32_t kAltMask = 1u << 3;

    // Where a symbol is typed: in which keymap (kEveryKeymap: in all of them alike), on which
    // key (an evdev key code: the keymap's keycode less 8), with which modifiers held (a mask
    // of kShiftMask and kLevel3Mask; their keys are kShiftKey and kLevel3Key).
    static constexpr std::size_t kEveryKeymap = std::size_t(-1);
    struct Key {
        std::size_t keymap = kEveryKeymap;
        std::uint32_t key = 0;
        std::uint32_t modifiers = 0;

        friend bool operator==(const Key &, const Key &) = default;
    };

    // keysyms: distinct symbols. Latin-1 symbols are placed before the others, so the letters
    // of Western Europe share the first keymap with ASCII.
    explicit TextKeymap(const std::vector<std::uint32_t> &keysyms);

    // How many keymaps the symbols need (at least one).
    std::size_t count() const { return m_texts.size(); }
    // A keymap in the XKB text format (v1), as a compositor compiles it.
    const std::string &text(std::size_t keymap) const { return m_texts.at(keymap); }

    std::optional<Key> keyOf(std::uint32_t keysym) const;

    // The evdev key codes characters may take, in the order they are filled.
    static const std::vector<std::uint32_t> &characterKeys();

private:
    struct Placed {
        std::uint32_t keysym;
        Key key;
    };
    std::string keymapText(std::size_t keymap) const;

    std::vector<Placed> m_placed;
    std::vector<std::string> m_texts;
};

} // namespace kv::wayland
