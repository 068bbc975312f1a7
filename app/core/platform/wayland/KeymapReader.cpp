/*
 * Finds the keys that type a keysym on a compiled XKB keymap. The constructor settles which
 * layouts count, then passes over the keys twice, first for the key that holds each modifier, then
 * for the dead keysyms. A lookup runs from find through findIn to search, which proposes a key and
 * level, has keysFor turn the level's modifier mask into keys, and has symbolOf replay the
 * presses. findTyping falls back to composed, which calls find for both of its presses. Lookups
 * leave the members unchanged and work on xkb states of their own.
 */
#include "core/platform/wayland/KeymapReader.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace kv::wayland {

namespace {

// xkb keycodes are Linux input event codes plus 8.
constexpr std::uint32_t kEvdevOffset = 8;
// X11 programs (under XWayland) receive keycodes up to 255 only: a symbol found on a higher key
// only (a multimedia key's Euro sign) would never reach them.
constexpr xkb_keycode_t kLastX11Keycode = 255;

using State = std::unique_ptr<xkb_state, decltype(&xkb_state_unref)>;

// With this flag xkbcommon does not take default names from the XKB_DEFAULT_* environment
// variables, so a keymap made by fromNames depends on its arguments.
std::shared_ptr<xkb_context> newContext()
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context)
        return {};
    return {context, xkb_context_unref};
}

// Takes over the reference that xkbcommon handed out, so copies of a reader share one keymap and
// the last one releases it. A failed compile arrives as null and leaves as an empty pointer, which
// the factories test.
std::shared_ptr<xkb_keymap> own(xkb_keymap *keymap)
{
    if (!keymap)
        return {};
    return {keymap, xkb_keymap_unref};
}

// The compose table the user's programs use: that of the locale their environment names.
std::shared_ptr<xkb_compose_table> composeTable(xkb_context *context)
{
    const char *locale = nullptr;
    // The first variable with a value wins, in the order of precedence POSIX gives them. An empty
    // one counts as unset: with LC_ALL empty and LANG=de_DE.UTF-8 the loop goes on to LANG. It can
    // still end on null or an empty string, hence the second test below.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = std::getenv(name);
        if (locale && *locale)
            break;
    }
    xkb_compose_table *table = xkb_compose_table_new_from_locale(
        context, locale && *locale ? locale : "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (!table)
        return {};
    return {table, xkb_compose_table_unref};
}

// A plain range test, both ends included: dead_acute (0xfe51) passes, the ordinary acute symbol
// (0xb4) does not.
bool isDeadKeysym(xkb_keysym_t keysym)
{
    return keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek;
}

} // namespace

// The keymap must not be null. m_modifierKeys is sized from m_keymap, not from the moved-from
// parameter, and relies on m_keymap being declared before it.
KeymapReader::KeymapReader(std::shared_ptr<xkb_context> context, std::shared_ptr<xkb_keymap> keymap,
                           std::optional<std::uint32_t> layout, LastLayout lastLayout)
    : m_context(std::move(context))
    , m_keymap(std::move(keymap))
    , m_modifierKeys(xkb_keymap_num_mods(m_keymap.get()), 0)
{
    xkb_keymap *map = m_keymap.get();
    // At least one layout is assumed, so m_layouts is never empty and front() below and in search
    // is valid.
    const xkb_layout_index_t layouts = std::max<xkb_layout_index_t>(xkb_keymap_num_layouts(map), 1);
    // With ShortcutsOnly, three layouts leave 0 and 1 to be satisfied; a lone layout is kept. This
    // matters only when the layout in effect is unknown.
    const xkb_layout_index_t inUse
        = lastLayout == LastLayout::ShortcutsOnly && layouts > 1 ? layouts - 1 : layouts;
    if (layout && *layout < layouts)
        m_layouts = {*layout};
    else if (layout)
        m_layouts = {0}; // a group beyond the keymap's wraps to the first, as in the compositor
    else
        for (xkb_layout_index_t l = 0; l < inUse; ++l)
            m_layouts.push_back(l);
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(map), kLastX11Keycode);
    // Starting no lower than the offset keeps the unsigned subtraction of kEvdevOffset from
    // wrapping round.
    for (xkb_keycode_t code = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(map), kEvdevOffset);
         code <= last; ++code) {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(map, code);
        for (xkb_layout_index_t l = 0; l < layouts; ++l)
            m_levels = std::max(m_levels, xkb_keymap_num_levels_for_key(map, code, l));
        // A key that, pressed alone, holds exactly one modifier down (not a lock or a latch).
        State state(xkb_state_new(map), xkb_state_unref);
        if (!state)
            continue;
        // The last argument is the locked layout, so the key acts as it does in the first layout
        // that counts. The state is new for each key, so nothing pressed earlier shows in the
        // mask.
        xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, m_layouts.front());
        xkb_state_update_key(state.get(), code, XKB_KEY_DOWN);
        const xkb_mod_mask_t held = xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
        // A key that sets two modifiers at once would bring an unwanted one along. A mask of
        // 0b1000 passes and gives index 3; 0b1001 is skipped.
        if (std::popcount(held) != 1)
            continue;
        const auto index = std::size_t(std::countr_zero(held));
        // The lowest keycode wins, so where both Shift keys hold Shift, the left one (42) is taken
        // before the right one (54).
        if (index < m_modifierKeys.size() && m_modifierKeys[index] == 0)
            m_modifierKeys[index] = code - kEvdevOffset;
    }
    for (xkb_keycode_t code = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(map), kEvdevOffset);
         code <= last; ++code) {
        for (const std::uint32_t l : m_layouts) {
            for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(map, code, l);
                 ++level) {
                const xkb_keysym_t *syms = nullptr;
                // Levels with several symbols are passed over, and syms is read only once the
                // count is known to be 1. The order of discovery is the order in which composed
                // tries the dead keys.
                if (xkb_keymap_key_get_syms_by_level(map, code, l, level, &syms) == 1
                    && isDeadKeysym(syms[0])
                    && std::find(m_deadKeysyms.begin(), m_deadKeysyms.end(), syms[0])
                        == m_deadKeysyms.end())
                    m_deadKeysyms.push_back(syms[0]);
            }
        }
    }
    if (!m_deadKeysyms.empty())
        m_compose = composeTable(m_context.get());
}

std::optional<KeymapReader> KeymapReader::fromText(std::string_view keymap,
                                                   std::optional<std::uint32_t> layout,
                                                   LastLayout last)
{
    auto context = newContext();
    if (!context)
        return std::nullopt;
    // The text need not end in a NUL, so it is passed with its length.
    auto map
        = own(xkb_keymap_new_from_buffer(context.get(), keymap.data(), keymap.size(),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!map)
        return std::nullopt;
    // The constructor is reached only with a context and a keymap that both exist, as it requires.
    return KeymapReader(std::move(context), std::move(map), layout, last);
}

std::optional<KeymapReader> KeymapReader::fromNames(const std::string &layout,
                                                    const std::string &variant)
{
    auto context = newContext();
    if (!context)
        return std::nullopt;
    const xkb_rule_names names {"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
    auto map = own(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!map)
        return std::nullopt;
    // Layout 0 is passed as known, so a placement has to hold in the first layout only and the
    // LastLayout value has no effect.
    return KeymapReader(std::move(context), std::move(map), 0, LastLayout::MayBeInUse);
}

std::optional<KeyPress> KeymapReader::find(std::uint32_t keysym) const
{
    return findIn(m_layouts, keysym);
}

std::optional<std::vector<KeyPress>> KeymapReader::findTyping(std::uint32_t keysym) const
{
    if (auto press = find(keysym))
        return std::vector<KeyPress> {*press};
    return composed(keysym);
}

std::optional<std::vector<KeyPress>> KeymapReader::composed(std::uint32_t keysym) const
{
    // A keysym without a character converts to 0, so function and modifier keys leave here, as do
    // control characters such as Return (0x0d).
    const std::uint32_t character = xkb_keysym_to_utf32(keysym);
    if (!m_compose || character < 0x20)
        return std::nullopt;
    using ComposeState = std::unique_ptr<xkb_compose_state, decltype(&xkb_compose_state_unref)>;
    ComposeState state(xkb_compose_state_new(m_compose.get(), XKB_COMPOSE_STATE_NO_FLAGS),
                       xkb_compose_state_unref);
    if (!state)
        return std::nullopt;
    // A dead key of the keymap, then a printable Latin-1 symbol (or space) of it.
    for (const std::uint32_t dead : m_deadKeysyms) {
        // Latin-1 keysyms equal their code points, so the counter serves as the keysym: dead_acute
        // followed by 0x65 (e) composes to é (0xe9).
        for (xkb_keysym_t second = 0x20; second <= 0xff; ++second) {
            xkb_compose_state_reset(state.get());
            // The feeds happen inside the condition, so its order matters. The sequence must be
            // unfinished after the dead key and complete after the second symbol, which rules out
            // longer ones. The reset clears what the previous pair left behind.
            if (xkb_compose_state_feed(state.get(), dead) != XKB_COMPOSE_FEED_ACCEPTED
                || xkb_compose_state_get_status(state.get()) != XKB_COMPOSE_COMPOSING
                || xkb_compose_state_feed(state.get(), second) != XKB_COMPOSE_FEED_ACCEPTED
                || xkb_compose_state_get_status(state.get()) != XKB_COMPOSE_COMPOSED
                || xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(state.get())) != character)
                continue;
            // A pair in the compose table helps only if both symbols can be typed under the same
            // layout rules; otherwise the next pair is tried.
            const auto deadPress = find(dead);
            const auto secondPress = deadPress ? find(second) : std::nullopt;
            if (deadPress && secondPress)
                return std::vector<KeyPress> {*deadPress, *secondPress};
        }
    }
    return std::nullopt;
}

bool KeymapReader::onlyLayoutUnknown(std::uint32_t keysym) const
{
    if (m_layouts.size() < 2 || find(keysym))
        return false;
    // Each layout is asked by itself. With US and German layouts, y sits on key 21 in one and 44
    // in the other, so find() fails while either layout alone has a placement.
    return std::any_of(m_layouts.begin(), m_layouts.end(),
                       [&](std::uint32_t layout) { return findIn({layout}, keysym).has_value(); });
}

std::optional<KeyPress> KeymapReader::findIn(const std::vector<std::uint32_t> &layouts,
                                             std::uint32_t keysym) const
{
    // symbolOf reports failure as NoSymbol, so a search for it could match a failed replay.
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    // The keysym itself first; then any key whose symbol is the same printable character under
    // another name (a Unicode keysym for a named one, or the reverse).
    if (auto press = search(layouts, keysym, false))
        return press;
    // For example, the Unicode keysym 0x10020ac finds a key labelled EuroSign (0x20ac), since both
    // convert to the character 0x20ac.
    return search(layouts, keysym, true);
}

// Candidates come from the first of the layouts; every one is replayed on each of them.
std::optional<KeyPress> KeymapReader::search(const std::vector<std::uint32_t> &layouts,
                                             std::uint32_t keysym, bool sameCharacter) const
{
    const std::uint32_t character = xkb_keysym_to_utf32(keysym);
    // Without this bound, all keysyms that have no character would convert to 0 and match one
    // another.
    if (sameCharacter && character < 0x20)
        return std::nullopt;
    const auto matches = [&](xkb_keysym_t sym) {
        return sym == keysym || (sameCharacter && xkb_keysym_to_utf32(sym) == character);
    };
    xkb_keymap *map = m_keymap.get();
    State base(xkb_state_new(map), xkb_state_unref);
    if (!base)
        return std::nullopt;
    xkb_state_update_mask(base.get(), 0, 0, 0, 0, 0, layouts.front());
    const xkb_keycode_t first = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(map), kEvdevOffset);
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(map), kLastX11Keycode);
    // Levels form the outer loop, so a key that gives the symbol unmodified beats a lower keycode
    // that needs a modifier for it.
    for (xkb_level_index_t level = 0; level < m_levels; ++level) {
        for (xkb_keycode_t code = first; code <= last; ++code) {
            // A key may have fewer layouts than the keymap; the state tells which of the key's own
            // layouts applies.
            const xkb_layout_index_t layout = xkb_state_key_get_layout(base.get(), code);
            if (layout == XKB_LAYOUT_INVALID
                || level >= xkb_keymap_num_levels_for_key(map, code, layout))
                continue;
            const xkb_keysym_t *syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(map, code, layout, level, &syms) != 1
                || !matches(syms[0]))
                continue;
            std::array<xkb_mod_mask_t, 16> masks {};
            const std::size_t count = xkb_keymap_key_get_mods_for_level(map, code, layout, level,
                                                                        masks.data(), masks.size());
            // Several modifier masks can lead to the same level. One that no keys can produce is
            // skipped, and the next may still do; at most 16 are considered.
            for (std::size_t i = 0; i < count; ++i) {
                const auto held = keysFor(masks[i]);
                if (!held)
                    continue;
                const std::uint32_t key = code - kEvdevOffset;
                // The candidate was found in the first layout only. The replay confirms the same
                // key and held modifiers in each required layout.
                if (std::all_of(layouts.begin(), layouts.end(),
                                [&](std::uint32_t l) { return matches(symbolOf(l, key, *held)); }))
                    return KeyPress {key, *held};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> KeymapReader::modifierKey(const char *modifier) const
{
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap.get(), modifier);
    // An unknown name yields XKB_MOD_INVALID, the largest index value, which the size test
    // catches.
    if (index >= m_modifierKeys.size() || m_modifierKeys[index] == 0)
        return std::nullopt;
    return m_modifierKeys[index];
}

// Mask 0b101 gives the keys stored at indexes 0 and 2. Mask 0 gives an empty list, meaning nothing
// to hold, which differs from nullopt. One missing key fails the whole mask, since a partial
// combination could select another level.
std::optional<std::vector<std::uint32_t>> KeymapReader::keysFor(std::uint32_t mask) const
{
    std::vector<std::uint32_t> keys;
    for (std::size_t index = 0; mask != 0; ++index, mask >>= 1) {
        if ((mask & 1) == 0)
            continue;
        if (index >= m_modifierKeys.size() || m_modifierKeys[index] == 0)
            return std::nullopt; // a lock, or a modifier no key holds
        keys.push_back(m_modifierKeys[index]);
    }
    return keys;
}

std::uint32_t KeymapReader::symbolOf(std::uint32_t layout, std::uint32_t key,
                                     const std::vector<std::uint32_t> &held) const
{
    State state(xkb_state_new(m_keymap.get()), xkb_state_unref);
    if (!state)
        return XKB_KEY_NoSymbol;
    xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, layout);
    for (const std::uint32_t modifier : held)
        xkb_state_update_key(state.get(), modifier + kEvdevOffset, XKB_KEY_DOWN);
    // The modifiers are already down when the key is looked up; the key itself need not be
    // pressed. A key that gives no symbol or several yields NoSymbol.
    return xkb_state_key_get_one_sym(state.get(), key + kEvdevOffset);
}

} // namespace kv::wayland
