// kv_waydriver: the user's keyboard in Wayland journeys. It is a virtual keyboard with a real
// layout that stays present for the whole journey (a seat whose only keyboard comes and goes
// makes clients lose keys), driven by one command per line on standard input, one answer line
// each on standard output ("ok", or "error <why>").
//
//   layout <name>        the keyboard's layout, e.g. "us", "de" (evdev rules, pc105)
//   caps on|off          Caps Lock's state
//   type <text>          types UTF-8 text as a user would on this layout (Shift, AltGr)
//   key <combo>          presses and releases a combination: "ctrl+alt+q", "Return", "Tab"
//   down <combo>         holds a combination's keys down; "up <combo>" lets them go
//
// It uses the compositor in $WAYLAND_DISPLAY.

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Filled by global() during the first round trip in open(); a member still null after that means
// the compositor did not announce it.
struct Globals {
    wl_seat *seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *manager = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *g = static_cast<Globals *>(data);
    // The first seat announced is kept and later ones are ignored.
    if (!g->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        g->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        g->manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}
void globalRemoved(void *, wl_registry *, uint32_t) { }
constexpr wl_registry_listener kRegistry {global, globalRemoved};

// One key and the modifiers that, held with it, give a symbol.
struct Press {
    // In xkb numbering, which is 8 above the evdev code that keyEvent() sends.
    xkb_keycode_t keycode;
    xkb_mod_mask_t mods;
};

// Turns text and key names into key events by searching the same keymap it uploaded to the
// compositor, so both sides agree on what a keycode means. The held and locked modifiers live here
// as masks and are sent whole on each change. open() must succeed before any other call, since the
// rest relies on the connection, the keyboard and a keymap.
class Driver {
public:
    bool open()
    {
        m_display = wl_display_connect(nullptr);
        if (!m_display)
            return false;
        wl_registry *registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(registry, &kRegistry, &m_globals);
        // The registry's announcements arrive only while events are dispatched, so the globals can
        // be tested only after this round trip.
        wl_display_roundtrip(m_display);
        if (!m_globals.seat || !m_globals.manager)
            return false;
        m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_globals.manager,
                                                                             m_globals.seat);
        m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // A virtual keyboard needs a keymap before it may send keys, so a default one is uploaded
        // at once.
        return m_context && layout("us");
    }

    bool layout(const std::string &name)
    {
        const xkb_rule_names names {"evdev", "pc105", name.c_str(), "", ""};
        xkb_keymap *keymap
            = xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        // A name that xkb cannot compile leaves the previous keymap in use.
        if (!keymap)
            return false;
        if (m_keymap)
            xkb_keymap_unref(m_keymap);
        m_keymap = keymap;
        char *text = xkb_keymap_get_as_string(m_keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        // The size includes the terminating null byte, which is part of the keymap text handed
        // over.
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("kv_waydriver", MFD_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, text, size) == ssize_t(size);
        std::free(text);
        if (!written)
            return false;
        // libwayland duplicates the descriptor when it queues the request, so this copy can be
        // closed right away.
        zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       uint32_t(size));
        ::close(fd);
        // Modifiers held by an earlier "down" are let go with the old layout, while the Caps Lock
        // state is kept and sent again.
        m_held = 0;
        sendModifiers();
        return settle();
    }

    // Sets the lock state directly instead of pressing the key, so "caps on" twice leaves it on.
    bool caps(bool on)
    {
        const xkb_mod_mask_t lock = mask(XKB_MOD_NAME_CAPS);
        m_locked = on ? (m_locked | lock) : (m_locked & ~lock);
        sendModifiers();
        return settle();
    }

    // Looks up every character before sending the first key, so a text with a character this
    // layout cannot give fails without typing a part of it.
    bool type(const std::string &utf8)
    {
        std::vector<Press> presses;
        for (std::size_t i = 0; i < utf8.size();) {
            char32_t cp = 0;
            const unsigned char first = utf8[i];
            // The first byte tells the sequence length, and its low bits start the code point. For
            // "é" (C3 A9) the length is 2, C3 & 1F gives 3, and (3 << 6) | 29 gives E9.
            const int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
            cp = length == 1 ? first : first & (0xFF >> (length + 1));
            for (int k = 1; k < length && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (utf8[i + k] & 0x3F);
            i += length;
            const xkb_keysym_t keysym = cp == '\n' ? XKB_KEY_Return
                : cp == '\t'                       ? XKB_KEY_Tab
                                                   : xkb_utf32_to_keysym(cp);
            const auto press = find(keysym);
            if (!press)
                return false;
            presses.push_back(*press);
        }
        for (const Press &press : presses)
            tap(press);
        return settle();
    }

    // With both flags set the combination is tapped; with one it is only pressed or only released.
    // Modifier names must be in lower case, key names may be in any case, and the plus key has to
    // be written "plus", because "+" separates the parts. A combination of modifiers alone, such
    // as "shift", changes the mask without a key event.
    bool combo(const std::string &text, bool down, bool up)
    {
        xkb_mod_mask_t mods = 0;
        std::optional<Press> key;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t plus = std::min(text.find('+', start), text.size());
            const std::string part = text.substr(start, plus - start);
            start = plus + 1;
            if (part == "ctrl")
                mods |= mask(XKB_MOD_NAME_CTRL);
            else if (part == "alt")
                mods |= mask(XKB_MOD_NAME_ALT);
            else if (part == "shift")
                mods |= mask(XKB_MOD_NAME_SHIFT);
            else if (part == "super")
                mods |= mask(XKB_MOD_NAME_LOGO);
            else if (!(key = find(xkb_keysym_from_name(part.c_str(), XKB_KEYSYM_CASE_INSENSITIVE))))
                return false;
        }
        // Modifiers go out before the key is pressed and are cleared only after its release, so
        // the client sees the key with them in both events.
        if (down)
            m_held |= mods;
        sendModifiers();
        if (key) {
            // The symbol may itself need Shift or AltGr: "ctrl+exclam" on the "us" layout adds
            // Shift around the key event, on top of the held Ctrl.
            const xkb_mod_mask_t extra = key->mods;
            if (extra)
                sendModifiers(extra);
            if (down)
                keyEvent(key->keycode, true);
            if (up)
                keyEvent(key->keycode, false);
            if (extra)
                sendModifiers();
        }
        if (up)
            m_held &= ~mods;
        sendModifiers();
        return settle();
    }

private:
    // Turns a modifier's index into its bit, so index 2 becomes 4. A name the keymap lacks gives
    // 0, which changes nothing when combined with other masks.
    xkb_mod_mask_t mask(const char *name) const
    {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap, name);
        return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << index;
    }

    // The key, and the fewest modifiers, that give the symbol with the current locks.
    std::optional<Press> find(xkb_keysym_t keysym) const
    {
        const xkb_mod_mask_t shift = mask(XKB_MOD_NAME_SHIFT);
        // Mod5 is the modifier that AltGr conventionally sets, as for "@" on the "de" layout.
        const xkb_mod_mask_t level3 = mask("Mod5");
        // Ordered from no modifier to both, as the first match wins. With Caps Lock on, "a" on the
        // "us" layout is not found without modifiers, where its key gives "A", but with Shift.
        const xkb_mod_mask_t candidates[] = {0, shift, level3, shift | level3};
        xkb_state *state = xkb_state_new(m_keymap);
        std::optional<Press> found;
        for (xkb_mod_mask_t mods : candidates) {
            // Replaces the whole state, so one object serves all candidates. Modifiers held by
            // "down" are left out of the search.
            xkb_state_update_mask(state, mods, 0, m_locked, 0, 0, 0);
            for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap);
                 !found && key <= xkb_keymap_max_keycode(m_keymap); ++key) {
                if (xkb_state_key_get_one_sym(state, key) == keysym)
                    found = Press {key, mods};
            }
            if (found)
                break;
        }
        xkb_state_unref(state);
        return found;
    }

    void tap(const Press &press)
    {
        if (press.mods)
            sendModifiers(press.mods);
        keyEvent(press.keycode, true);
        keyEvent(press.keycode, false);
        if (press.mods)
            sendModifiers();
    }

    void keyEvent(xkb_keycode_t keycode, bool down)
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // The protocol carries evdev codes, so the xkb offset is taken off: Q is 24 in xkb and 16
        // here.
        zwp_virtual_keyboard_v1_key(
            m_keyboard,
            uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()),
            keycode - 8, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        // Lets the compositor catch up during a long text instead of queuing it all: 200 key
        // events make three round trips, at 64, 128 and 192.
        if (++m_sinceRoundtrip >= 64) {
            m_sinceRoundtrip = 0;
            wl_display_roundtrip(m_display);
        }
    }

    // Each request replaces the full modifier state, so the held and locked masks are always
    // included. The extra modifiers last until the next call, which is why callers follow up with
    // a plain one.
    void sendModifiers(xkb_mod_mask_t extra = 0)
    {
        zwp_virtual_keyboard_v1_modifiers(m_keyboard, m_held | extra, 0, m_locked, 0);
    }

    bool settle()
    {
        // As a user's keys reach the focused client one after another, and the compositor has
        // passed each command's keys on before the answer.
        const bool ok = wl_display_roundtrip(m_display) >= 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ok;
    }

    wl_display *m_display = nullptr;
    Globals m_globals;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    xkb_context *m_context = nullptr;
    xkb_keymap *m_keymap = nullptr;
    // Modifiers kept down between commands, set by "down" and cleared by "up" or a new layout.
    xkb_mod_mask_t m_held = 0;
    xkb_mod_mask_t m_locked = 0;
    int m_sinceRoundtrip = 0;
};

} // namespace

// Writes one "ok" or error line for the start itself, before reading any command, so the caller
// must read that line first. Ends when standard input closes.
int main()
{
    Driver driver;
    if (!driver.open()) {
        std::cout << "error no virtual keyboard" << std::endl;
        return 1;
    }
    std::cout << "ok" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        // Only the first space separates, so "type a b" types "a b" with its inner space.
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        // Stays false for an unknown command, which is then answered as an error with the whole
        // line.
        bool ok = false;
        if (command == "layout")
            ok = driver.layout(argument);
        else if (command == "caps")
            ok = driver.caps(argument == "on");
        else if (command == "type")
            ok = driver.type(argument);
        else if (command == "key")
            ok = driver.combo(argument, true, true);
        else if (command == "down")
            ok = driver.combo(argument, true, false);
        else if (command == "up")
            ok = driver.combo(argument, false, true);
        // std::endl also flushes, without which the answer could sit in the buffer while the
        // caller waits for it.
        std::cout << (ok ? "ok" : "error " + line) << std::endl;
    }
    return 0;
}
