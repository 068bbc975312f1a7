#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace kv::x11
{

// A snapshot of the server's keyboard: the XKB map, the current group and the modifier map.
// Answers which key, with which modifier keys held, produces a symbol in the current group, and
// which keycodes are free to borrow. Take a new snapshot after the layout may have changed.
class KeyboardMap
{
public:
    explicit KeyboardMap(Display *display);
    ~KeyboardMap();
    KeyboardMap(const KeyboardMap &) = delete;
    KeyboardMap &operator=(const KeyboardMap &) = delete;

    bool isValid() const { return m_xkb != nullptr && m_modifiers != nullptr; }

    // A key and the modifier keys to hold with it.
    struct Placement {
        KeyCode key = 0;
        std::vector<KeyCode> modifiers;
    };
    // The key that produces the keysym in the current group, at the lowest level that plain
    // modifier keys (Shift, AltGr, ...) reach; keypad keys only when nothing else has it.
    // Locks are assumed off. nullopt when the layout lacks the symbol.
    std::optional<Placement> find(KeySym keysym) const;
    // The key that holds the modifier bit (Mod1Mask for Alt, ...), 0 when none does.
    KeyCode modifierKey(unsigned mask) const;
    // Keycodes with no symbol in any group and no modifier role: free to borrow.
    std::vector<KeyCode> spareKeys() const;
    // Keycodes whose being held would change what a key types or does: every key of the
    // modifier map except the locks, and the Enter keys.
    std::vector<KeyCode> sensitiveKeys() const;

private:
    int groupOf(KeyCode key) const;
    std::optional<unsigned> levelModifiers(XkbKeyTypePtr type, int level) const;
    bool inModifierMap(KeyCode key) const;

    Display *m_display;
    XkbDescPtr m_xkb = nullptr;
    XModifierKeymap *m_modifiers = nullptr;
    int m_group = 0;
    unsigned m_lockMasks = LockMask; // Lock, NumLock: never used to reach a level
};

} // namespace kv::x11
