/*
 * Edits a private copy of the keyboard map and pushes the touched range to the server, once to
 * lend symbols and once to take them back. The copy stays alive in between, because restore()
 * writes the saved entries into it, and its presence marks a borrowing as open. Borrowing again
 * first ends the previous one.
 */
#include "core/platform/x11/SpareKeys.h"

#include <algorithm>

namespace kv::x11
{

bool SpareKeys::borrow(const std::vector<std::pair<KeyCode, KeySym>> &keys)
{
    restore();
    if (keys.empty())
        return true;
    m_xkb = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!m_xkb)
        return false;
    for (const auto &[key, keysym] : keys) {
        m_saved.emplace_back(key, m_xkb->map->key_sym_map[key]);
        KeySym *symbols = XkbResizeKeySyms(m_xkb, key, 2);
        if (!symbols)
            continue;
        symbols[0] = symbols[1] = keysym;
        XkbSymMapRec &map = m_xkb->map->key_sym_map[key];
        // A single wrapping group makes these two symbols apply whatever group is current.
        map.kt_index[0] = XkbTwoLevelIndex;
        map.group_info = XkbSetGroupInfo(1, XkbWrapIntoRange, 0);
        map.width = 2;
    }
    const auto [low, high] = std::minmax_element(
        keys.begin(), keys.end(), [](auto &a, auto &b) { return a.first < b.first; });
    send(low->first, high->first);
    return true;
}

void SpareKeys::restore()
{
    if (!m_xkb)
        return;
    KeyCode low = 255, high = 0;
    for (const auto &[key, saved] : m_saved) {
        XkbSymMapRec &map = m_xkb->map->key_sym_map[key];
        std::copy(std::begin(saved.kt_index), std::end(saved.kt_index), std::begin(map.kt_index));
        map.group_info = saved.group_info;
        map.width = saved.width;
        low = std::min(low, key);
        high = std::max(high, key);
    }
    if (!m_saved.empty())
        send(low, high);
    XkbFreeKeyboard(m_xkb, 0, True);
    m_xkb = nullptr;
    m_saved.clear();
}

void SpareKeys::send(KeyCode first, KeyCode last)
{
    XkbMapChangesRec changes {};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = first;
    // Both ends count: keys 93 and 97 give 5, and the keycodes between them are sent as the copy
    // holds them.
    changes.num_key_syms = last - first + 1;
    XkbChangeMap(m_display, m_xkb, &changes);
    XSync(m_display, False);
}

} // namespace kv::x11
