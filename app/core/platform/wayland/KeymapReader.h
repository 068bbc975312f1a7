#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct xkb_compose_table;
struct xkb_context;
struct xkb_keymap;

namespace kv::wayland {

// A key press that produces one symbol on a keymap: the key and the modifier keys to hold with
// it, all as Linux input event codes (the xkb keycode less 8), which is what remote input
// interfaces take.
struct KeyPress {
    std::uint32_t key = 0;
    std::vector<std::uint32_t> modifiers;

    friend bool operator==(const KeyPress &, const KeyPress &) = default;
};

// Answers which key of a compiled XKB keymap, in one of its layouts, types a keysym, and with
// which modifier keys held. Every answer is checked by replaying the presses on a fresh
// keyboard state of the same keymap, the way the compositor will, so a placement is returned
// only when it really yields the symbol. Levels reached through a lock (Caps Lock, Num Lock)
// are not used: a lock's state is the user's and is not known here. Only keys that X11 programs
// can receive too (keycodes up to 255) are used.
//
// The layout in effect may be unknown: a compositor tells it only to the client with the
// keyboard focus. Then a placement is given only when it yields the symbol in every layout of
// the keymap, so that no text is mistyped on whichever layout the user has chosen.
class KeymapReader {
public:
    // Whether the keymap's last layout may be the one in use. GNOME Shell puts the layout of
    // the user's language after the user's own layouts, for shortcuts only: it is never the
    // layout in use.
    enum class LastLayout { MayBeInUse, ShortcutsOnly };

    // The keymap in XKB's text form, as a compositor hands it to its clients, and the index of
    // the layout in effect (nullopt: not known). nullopt when the keymap does not compile.
    static std::optional<KeymapReader> fromText(std::string_view keymap,
                                                std::optional<std::uint32_t> layout,
                                                LastLayout last = LastLayout::MayBeInUse);
    // The keymap of a layout and variant by their names (e.g. "de", "nodeadkeys").
    static std::optional<KeymapReader> fromNames(const std::string &layout,
                                                 const std::string &variant = {});

    // The lowest-level placement that types the keysym in the layout in effect (in every
    // layout when that is not known); nullopt when none does.
    std::optional<KeyPress> find(std::uint32_t keysym) const;
    // The presses that type the keysym: its own key, or where no key has it, a dead key and a
    // second key that the program with the focus composes into it (by the standard compose
    // table of the user's locale, é from ´ and e on a German layout). nullopt when neither.
    std::optional<std::vector<KeyPress>> findTyping(std::uint32_t keysym) const;
    // Whether some layout of the keymap types the keysym, where find() has no placement only
    // because the layout in effect is not known.
    bool onlyLayoutUnknown(std::uint32_t keysym) const;
    // The key that holds a modifier on its own ("Shift", "Mod1" for Alt, "Control"), if any.
    std::optional<std::uint32_t> modifierKey(const char *modifier) const;

private:
    KeymapReader(std::shared_ptr<xkb_context> context, std::shared_ptr<xkb_keymap> keymap,
                 std::optional<std::uint32_t> layout, LastLayout last);
    std::optional<KeyPress> findIn(const std::vector<std::uint32_t> &layouts,
                                   std::uint32_t keysym) const;
    std::optional<std::vector<KeyPress>> composed(std::uint32_t keysym) const;
    std::optional<KeyPress> search(const std::vector<std::uint32_t> &layouts, std::uint32_t keysym,
                                   bool sameCharacter) const;
    std::optional<std::vector<std::uint32_t>> keysFor(std::uint32_t mask) const;
    std::uint32_t symbolOf(std::uint32_t layout, std::uint32_t key,
                           const std::vector<std::uint32_t> &held) const;

    std::shared_ptr<xkb_context> m_context;
    std::shared_ptr<xkb_keymap> m_keymap;
    std::shared_ptr<xkb_compose_table> m_compose; // null when the locale has no table
    std::vector<std::uint32_t> m_deadKeysyms; // the dead keys on the keymap's keys
    // The layouts a placement must type its symbol in: the one in effect, or all of them.
    std::vector<std::uint32_t> m_layouts;
    // For each real modifier (by index), the key that holds it alone, 0 when none.
    std::vector<std::uint32_t> m_modifierKeys;
    std::uint32_t m_levels = 0; // the most levels any key has
};

} // namespace kv::wayland
