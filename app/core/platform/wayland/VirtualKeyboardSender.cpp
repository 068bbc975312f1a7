#include "core/platform/wayland/VirtualKeyboardSender.h"

#include "core/platform/FocusGuard.h"
#include "core/platform/posix/UniqueFd.h"
#include "core/platform/wayland/CompositorConnection.h"
#include "core/platform/wayland/TextKeymap.h"
#include "send/KeyNotation.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

VirtualKeyboardSender::VirtualKeyboardSender(std::shared_ptr<CompositorConnection> connection)
    : m_connection(std::move(connection))
{
}

VirtualKeyboardSender::~VirtualKeyboardSender()
{
    if (m_keyboard) {
        // Every key handled before the keyboard goes, or the compositor may drop the last.
        m_connection->roundtrip();
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
        flush(m_connection->display());
    }
}

KeystrokeSender::Availability VirtualKeyboardSender::available()
{
    if (m_connection->open())
        return {true, {}};
    return {false,
            "Keyvane cannot reach the virtual keyboard of this Wayland desktop, so it cannot "
            "type into other programs."};
}

KeystrokeSender::Sent VirtualKeyboardSender::send(std::string_view keys, const Options &options)
{
    // Held keys are another keyboard's: there is nothing to wait for.
    const auto strokes = notation::parseKeys(keys);
    if (!strokes)
        return Sent::NotTaken;
    if (strokes->empty())
        return Sent::All;
    if (!m_connection->open() || !makeKeyboard())
        return Sent::NotTaken;
    return type(*strokes, options.guard);
}

// Gives the keyboard one of the text keymaps.
bool VirtualKeyboardSender::useKeymap(std::size_t keymap)
{
    const std::string &text = m_keymap->text(keymap);
    const posix::UniqueFd fd(memfd_create("keyvane-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid() || ::write(fd.get(), text.c_str(), text.size() + 1) != ssize_t(text.size() + 1))
        return false;
    // The compositor maps the keymap; it must not change under it.
    fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd.get(),
                                   std::uint32_t(text.size() + 1));
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
    m_keymapInUse = keymap;
    return m_connection->roundtrip();
}

bool VirtualKeyboardSender::makeKeyboard()
{
    if (m_keyboard)
        return true;
    m_keymap = std::make_unique<TextKeymap>(notation::everyKeysym());
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_connection->keyboards(),
                                                                         m_connection->seat());
    if (!useKeymap(0))
        return false;
    std::this_thread::sleep_for(kKeyboardSettle);
    return true;
}

void VirtualKeyboardSender::tap(std::uint32_t key, std::uint32_t modifiers)
{
    const auto press = [&](std::uint32_t code, bool down) {
        zwp_virtual_keyboard_v1_key(m_keyboard, milliseconds(), code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                         : WL_KEYBOARD_KEY_STATE_RELEASED);
    };
    // A compositor takes a virtual keyboard's modifiers from what it is told, not from the keys
    // it sees pressed: the modifier keys go down, as a user's would, and the modifiers are said
    // to be held.
    const auto hold = [&](bool down) {
        for (const auto &[mask, code] : {std::pair {TextKeymap::kAltMask, TextKeymap::kAltKey},
                                         {TextKeymap::kShiftMask, TextKeymap::kShiftKey},
                                         {TextKeymap::kLevel3Mask, TextKeymap::kLevel3Key}}) {
            if (modifiers & mask)
                press(code, down);
        }
        zwp_virtual_keyboard_v1_modifiers(m_keyboard, down ? modifiers : 0, 0, 0, 0);
    };
    if (modifiers)
        hold(true);
    press(key, true);
    press(key, false);
    if (modifiers)
        hold(false);
}

KeystrokeSender::Sent VirtualKeyboardSender::type(const std::vector<notation::Stroke> &strokes,
                                                  FocusGuard *guard)
{
    // Every key is found before any key moves: a text that cannot be typed whole is not begun.
    std::vector<TextKeymap::Key> keys;
    for (const notation::Stroke &stroke : strokes) {
        const auto key = m_keymap->keyOf(stroke.keysym);
        if (!key)
            return Sent::NotTaken;
        keys.push_back(*key);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TextKeymap::Key &key = keys[i];
        if (key.keymap != TextKeymap::kEveryKeymap && key.keymap != m_keymapInUse) {
            if (!useKeymap(key.keymap))
                return Sent::NotTaken;
            std::this_thread::sleep_for(kKeymapSettle);
        }
        // The guard looks right before each key, over this connection. A guard that says no
        // because the connection broke has seen no focus change: the keys were not taken.
        if (guard && !guard->stillThere())
            return m_connection->broken() ? Sent::NotTaken : Sent::FocusLost;
        tap(key.key, key.modifiers | (strokes[i].alt ? TextKeymap::kAltMask : 0));
        if (!flush(m_connection->display()))
            return Sent::NotTaken;
        std::this_thread::sleep_for(kStrokePause);
    }
    return m_connection->roundtrip() ? Sent::All : Sent::NotTaken;
}

} // namespace kv::wayland
