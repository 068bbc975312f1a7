#include "core/platform/wayland/VirtualKeyboardSender.h"

#include "core/platform/OwnWindows.h"
#include "core/platform/posix/UniqueFd.h"
#include "core/platform/wayland/TextKeymap.h"
#include "send/KeyNotation.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace kv::wayland {

namespace {

// A seat that had no keyboard gains one with ours, and the focused client asks for its keyboard
// only then: a key sent before that reaches no one. Measured: a round trip and this pause after
// the keymap lost none of the first keys.
constexpr std::chrono::milliseconds kKeyboardSettle {100};

// Between strokes. Qt 6.4's Wayland clients lost every key after some point in about one of
// five sends of 218 characters pressed without a pause (all key events reached them); with
// this pause, none in 20 (a terminal lost none either way).
constexpr std::chrono::microseconds kStrokePause {1000};

// After the keyboard's keymap changed in the middle of a text, for clients (Xwayland above all,
// which compiles the keymap anew) to take it before the next key.
constexpr std::chrono::milliseconds kKeymapSettle {20};

// Sends what the connection holds, waiting while the compositor's side is full (the client
// library does not grow its buffer). False when the connection broke.
bool flush(wl_display *display)
{
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN)
            return false;
        pollfd writable {wl_display_get_fd(display), POLLOUT, 0};
        if (poll(&writable, 1, -1) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

std::uint32_t milliseconds()
{
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

struct VirtualKeyboardSender::Connection {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *keyboards = nullptr;
    std::unique_ptr<ToplevelWatch> toplevels;
    zwp_virtual_keyboard_v1 *keyboard = nullptr;
    std::unique_ptr<TextKeymap> keymap;
    std::size_t keymapInUse = 0; // which of keymap's keymaps the keyboard has

    ~Connection()
    {
        if (keyboard) {
            // Every key handled before the keyboard goes, or the compositor may drop the last.
            wl_display_roundtrip(display);
            zwp_virtual_keyboard_v1_destroy(keyboard);
        }
        toplevels.reset();
        if (keyboards)
            zwp_virtual_keyboard_manager_v1_destroy(keyboards);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }

    bool roundtrip() { return wl_display_roundtrip(display) >= 0; }

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t)
    {
        auto *c = static_cast<Connection *>(data);
        if (!c->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
            c->seat
                = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
            c->keyboards = static_cast<zwp_virtual_keyboard_manager_v1 *>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
            c->toplevels = std::make_unique<ToplevelWatch>(
                static_cast<zwlr_foreign_toplevel_manager_v1 *>(wl_registry_bind(
                    registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1)));
        }
    }
    static void globalRemoved(void *, wl_registry *, uint32_t) { }
    static constexpr wl_registry_listener kRegistry {global, globalRemoved};
};

VirtualKeyboardSender::VirtualKeyboardSender(std::string display, std::string ownAppId)
    : m_displayName(std::move(display))
    , m_ownAppId(std::move(ownAppId))
{
}

VirtualKeyboardSender::~VirtualKeyboardSender() = default;

VirtualKeyboardSender::Connection *VirtualKeyboardSender::connection()
{
    if (m_connected)
        return m_connection.get();
    m_connected = true;
    wl_display *display
        = wl_display_connect(m_displayName.empty() ? nullptr : m_displayName.c_str());
    if (!display)
        return nullptr;
    auto c = std::make_unique<Connection>();
    c->display = display;
    c->registry = wl_display_get_registry(display);
    wl_registry_add_listener(c->registry, &Connection::kRegistry, c.get());
    // The globals, then the toplevels the manager reports with their states.
    if (!c->roundtrip() || !c->roundtrip())
        return nullptr;
    if (c->seat && c->keyboards)
        m_connection = std::move(c);
    return m_connection.get();
}

bool VirtualKeyboardSender::available()
{
    return connection() != nullptr;
}

std::string VirtualKeyboardSender::unavailableReason()
{
    if (available())
        return {};
    return "Keyvane cannot reach the virtual keyboard of this Wayland desktop, so it cannot "
           "type into other programs.";
}

void VirtualKeyboardSender::rememberFocus()
{
    m_remembered = nullptr;
    m_noWindowFocused = false;
    m_ownWindowFocused = false;
    m_rememberedTitle.clear();
    const bool fresh = !m_connected;
    Connection *c = connection();
    if (!c || !c->toplevels)
        return; // no way to know the active window: the keys go where the focus is
    // A connection made earlier holds the states as they were at its last round trip.
    if (!fresh && !c->roundtrip())
        return;
    const ToplevelWatch::Toplevel *active = c->toplevels->activated();
    if (!active) {
        m_noWindowFocused = true;
        return;
    }
    // A window of a running Keyvane (this one or another) is never where keys are meant to go.
    if (active->appId == m_ownAppId || isKeyvaneWindow(active->appId)) {
        m_ownWindowFocused = true;
        return;
    }
    m_remembered = active;
    m_rememberedTitle = active->title;
}

std::string VirtualKeyboardSender::rememberedTitle()
{
    return m_rememberedTitle;
}

bool VirtualKeyboardSender::rememberedNoWindow()
{
    return m_noWindowFocused;
}

bool VirtualKeyboardSender::rememberedOwnWindow()
{
    return m_ownWindowFocused;
}

bool VirtualKeyboardSender::focusIsRemembered()
{
    if (!m_remembered)
        return true;
    if (!m_connection->roundtrip())
        return false;
    return m_remembered->stillActivated();
}

void VirtualKeyboardSender::restoreFocus()
{
    if (!m_remembered || !m_connection->roundtrip())
        return;
    // Only where the focus fell on no window: never take it from a window the user chose.
    if (m_remembered->closed || m_connection->toplevels->activated())
        return;
    zwlr_foreign_toplevel_handle_v1_activate(m_remembered->handle, m_connection->seat);
    m_connection->roundtrip();
}

bool VirtualKeyboardSender::sendKeys(std::string_view keys)
{
    m_stoppedForFocus = false;
    const auto strokes = notation::parseKeys(keys);
    if (!strokes)
        return false;
    if (strokes->empty())
        return true;
    Connection *c = connection();
    return c && makeKeyboard(*c) && type(*c, *strokes);
}

bool VirtualKeyboardSender::sendKeysNow(std::string_view keys)
{
    // Held keys are another keyboard's: there is nothing to wait for.
    return sendKeys(keys);
}

// Gives the keyboard one of the text keymaps.
bool VirtualKeyboardSender::useKeymap(Connection &c, std::size_t keymap)
{
    const std::string &text = c.keymap->text(keymap);
    const posix::UniqueFd fd(memfd_create("keyvane-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid() || ::write(fd.get(), text.c_str(), text.size() + 1) != ssize_t(text.size() + 1))
        return false;
    // The compositor maps the keymap; it must not change under it.
    fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    zwp_virtual_keyboard_v1_keymap(c.keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd.get(),
                                   std::uint32_t(text.size() + 1));
    zwp_virtual_keyboard_v1_modifiers(c.keyboard, 0, 0, 0, 0);
    c.keymapInUse = keymap;
    return c.roundtrip();
}

bool VirtualKeyboardSender::makeKeyboard(Connection &c)
{
    if (c.keyboard)
        return true;
    c.keymap = std::make_unique<TextKeymap>(notation::everyKeysym());
    c.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c.keyboards, c.seat);
    if (!useKeymap(c, 0))
        return false;
    std::this_thread::sleep_for(kKeyboardSettle);
    return true;
}

bool VirtualKeyboardSender::type(Connection &c, const std::vector<notation::Stroke> &strokes)
{
    // Every key is found before any key moves: a text that cannot be typed whole is not begun.
    std::vector<TextKeymap::Key> keys;
    for (const notation::Stroke &stroke : strokes) {
        const auto key = c.keymap->keyOf(stroke.keysym);
        if (!key)
            return false;
        keys.push_back(*key);
    }
    const auto press = [&](std::uint32_t key, bool down) {
        zwp_virtual_keyboard_v1_key(c.keyboard, milliseconds(), key,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                         : WL_KEYBOARD_KEY_STATE_RELEASED);
    };
    // A compositor takes a virtual keyboard's modifiers from what it is told, not from the keys
    // it sees pressed: the modifier keys go down, as a user's would, and the modifiers are said
    // to be held.
    const auto hold = [&](std::uint32_t modifiers, bool down) {
        for (const auto &[mask, key] : {std::pair {TextKeymap::kAltMask, TextKeymap::kAltKey},
                                        {TextKeymap::kShiftMask, TextKeymap::kShiftKey},
                                        {TextKeymap::kLevel3Mask, TextKeymap::kLevel3Key}}) {
            if (modifiers & mask)
                press(key, down);
        }
        zwp_virtual_keyboard_v1_modifiers(c.keyboard, down ? modifiers : 0, 0, 0, 0);
    };
    // The states are read right before each key: what the compositor said last, up to the
    // round trip, is all a client can know of the focus when its key arrives.
    const bool guarded = m_focusGuarded && m_remembered;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TextKeymap::Key &key = keys[i];
        if (key.keymap != TextKeymap::kEveryKeymap && key.keymap != c.keymapInUse) {
            if (!useKeymap(c, key.keymap))
                return false;
            std::this_thread::sleep_for(kKeymapSettle);
        }
        if (guarded && !c.roundtrip())
            return false;
        if (guarded && !m_remembered->stillActivated()) {
            m_stoppedForFocus = true;
            return false;
        }
        const std::uint32_t modifiers
            = key.modifiers | (strokes[i].alt ? TextKeymap::kAltMask : 0);
        if (modifiers)
            hold(modifiers, true);
        press(key.key, true);
        press(key.key, false);
        if (modifiers)
            hold(modifiers, false);
        if (!flush(c.display))
            return false;
        std::this_thread::sleep_for(kStrokePause);
    }
    return c.roundtrip();
}

} // namespace kv::wayland
