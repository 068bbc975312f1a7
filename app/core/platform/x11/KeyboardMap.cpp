/*
 * Reads the XKB map, the current group and the modifier map once, and bases its lookups on them.
 * find() walks the keycodes, asks groupOf() which group a key really uses, levelModifiers() which
 * modifier bits reach a level, and modifierKey() which keys hold those bits. A candidate that
 * fails a step is skipped and the search goes on. The public lookups check isValid() first;
 * groupOf() and inModifierMap() rely on their callers for that.
 */
#include "core/platform/x11/KeyboardMap.h"

#include <X11/keysym.h>

#include <algorithm>
#include <bit>

namespace kv::x11
{

namespace
{

// Keys that act as plain modifiers while held. Mode_switch and the locks are left out: their
// actions switch groups or toggle state rather than hold a modifier.
bool isHeldModifierKeysym(KeySym keysym)
{
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
    case XK_ISO_Level3_Shift:
    case XK_ISO_Level5_Shift:
        return true;
    default:
        return false;
    }
}

bool isLockKeysym(KeySym keysym)
{
    return keysym == XK_Caps_Lock || keysym == XK_Shift_Lock || keysym == XK_Num_Lock
        || keysym == XK_ISO_Lock || keysym == XK_ISO_Level3_Lock || keysym == XK_ISO_Level5_Lock;
}

} // namespace

KeyboardMap::KeyboardMap(Display *display)
    : m_display(display)
{
    m_xkb
        = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
    m_modifiers = XGetModifierMapping(display);
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
        m_group = state.group;
    // The bit for Num Lock depends on the keymap, so it is asked for; when there is none, LockMask
    // stands alone.
    m_lockMasks |= XkbKeysymToModifiers(display, XK_Num_Lock);
}

KeyboardMap::~KeyboardMap()
{
    if (m_xkb)
        XkbFreeKeyboard(m_xkb, 0, True);
    if (m_modifiers)
        XFreeModifiermap(m_modifiers);
}

// A key may have fewer groups than the current group number, and its own out-of-range rule then
// decides. With m_group 2 and a two-group key, clamping gives 1 and wrapping gives 2 % 2 = 0. The
// key must have at least one group, which find() checks, or the modulo would divide by zero.
int KeyboardMap::groupOf(KeyCode key) const
{
    const int groups = XkbKeyNumGroups(m_xkb, key);
    if (m_group < groups)
        return m_group;
    const unsigned char info = XkbKeyGroupInfo(m_xkb, key);
    switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange:
        return groups - 1;
    case XkbRedirectIntoRange: {
        const int redirect = XkbOutOfRangeGroupNumber(info);
        return redirect < groups ? redirect : 0;
    }
    default:
        return m_group % groups;
    }
}

std::optional<unsigned> KeyboardMap::levelModifiers(XkbKeyTypePtr type, int level) const
{
    if (level == 0)
        return 0u;
    std::optional<unsigned> best;
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec &entry = type->map[i];
        if (!entry.active || entry.level != level || (entry.mods.mask & m_lockMasks) != 0)
            continue;
        // The fewest modifiers win, so Shift alone beats Shift plus another; on a tie the earlier
        // entry stays.
        if (!best || std::popcount(entry.mods.mask) < std::popcount(*best))
            best = entry.mods.mask;
    }
    return best;
}

std::optional<KeyboardMap::Placement> KeyboardMap::find(KeySym keysym) const
{
    if (!isValid() || keysym == NoSymbol)
        return std::nullopt;
    std::optional<Placement> best;
    int bestRank = 0;
    // The counter is an int because max_key_code can be 255, where a KeyCode would wrap to 0 and
    // never end the loop.
    for (int key = m_xkb->min_key_code; key <= m_xkb->max_key_code; ++key) {
        if (XkbKeyNumGroups(m_xkb, key) == 0)
            continue;
        const int group = groupOf(KeyCode(key));
        XkbKeyTypePtr type = XkbKeyKeyType(m_xkb, key, group);
        for (int level = 0; level < type->num_levels; ++level) {
            if (XkbKeySymEntry(m_xkb, key, level, group) != keysym)
                continue;
            const auto mask = levelModifiers(type, level);
            if (!mask)
                continue;
            Placement placement { KeyCode(key), {} };
            bool reachable = true;
            // Each bit needs a key to hold it; a bit without one rules out this level only.
            for (unsigned bit = 0; bit < 8 && reachable; ++bit) {
                if (*mask & (1u << bit)) {
                    const KeyCode modifier = modifierKey(1u << bit);
                    reachable = modifier != 0;
                    placement.modifiers.push_back(modifier);
                }
            }
            if (!reachable)
                continue;
            // Lower levels first; a keypad key (its type listens to Num Lock) only as a last
            // resort, since its meaning flips with the lock.
            const bool keypad = (type->mods.mask & m_lockMasks & ~unsigned(LockMask)) != 0;
            // Lock is masked out above because letter keys listen to Caps Lock too. Level 1 on an
            // ordinary key ranks 1 and beats keypad level 0 at 100; equal ranks keep the lower
            // keycode.
            const int rank = level + (keypad ? 100 : 0);
            if (!best || rank < bestRank) {
                best = placement;
                bestRank = rank;
            }
        }
    }
    return best;
}

KeyCode KeyboardMap::modifierKey(unsigned mask) const
{
    if (!isValid())
        return 0;
    // Only the lowest set bit counts. The map has eight rows of max_keypermod keycodes: Mod1Mask
    // is 8, so bit 3, and with four per row entries 12 to 15 are searched. An empty mask counts 32
    // zeros and is turned away below.
    const int bit = std::countr_zero(mask);
    if (bit >= 8)
        return 0;
    for (int i = 0; i < m_modifiers->max_keypermod; ++i) {
        const KeyCode key = m_modifiers->modifiermap[bit * m_modifiers->max_keypermod + i];
        if (key != 0 && isHeldModifierKeysym(XkbKeycodeToKeysym(m_display, key, 0, 0)))
            return key;
    }
    return 0;
}

bool KeyboardMap::inModifierMap(KeyCode key) const
{
    const int count = 8 * m_modifiers->max_keypermod;
    return std::find(m_modifiers->modifiermap, m_modifiers->modifiermap + count, key)
        != m_modifiers->modifiermap + count;
}

std::vector<KeyCode> KeyboardMap::spareKeys() const
{
    std::vector<KeyCode> spare;
    if (!isValid())
        return spare;
    for (int key = m_xkb->min_key_code; key <= m_xkb->max_key_code; ++key) {
        // A key without symbols can still be a modifier, and a symbol lent to it would be typed
        // with that modifier held.
        if (XkbKeyNumGroups(m_xkb, key) == 0 && !inModifierMap(KeyCode(key)))
            spare.push_back(KeyCode(key));
    }
    return spare;
}

std::vector<KeyCode> KeyboardMap::sensitiveKeys() const
{
    std::vector<KeyCode> keys;
    if (!isValid())
        return keys;
    for (int i = 0; i < 8 * m_modifiers->max_keypermod; ++i) {
        const KeyCode key = m_modifiers->modifiermap[i];
        if (key != 0 && !isLockKeysym(XkbKeycodeToKeysym(m_display, key, 0, 0)))
            keys.push_back(key);
    }
    for (KeySym enter : { KeySym(XK_Return), KeySym(XK_KP_Enter) }) {
        if (const KeyCode key = XKeysymToKeycode(m_display, enter))
            keys.push_back(key);
    }
    return keys;
}

} // namespace kv::x11
