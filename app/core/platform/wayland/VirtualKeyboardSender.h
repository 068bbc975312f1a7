#pragma once

#include "core/platform/KeystrokeSender.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zwp_virtual_keyboard_v1;

namespace kv::notation {
struct Stroke;
}

namespace kv::wayland {

class CompositorConnection;
class TextKeymap;

// Types keystrokes through a virtual keyboard of the compositor (zwp_virtual_keyboard_v1).
//
// The keyboard's keymaps hold every symbol the keystroke notation can type, each on a key and
// level of its own and characters only on character keys (see TextKeymap), so the text arrives
// the same whatever layout the user's keyboard has and whatever its locks are, also in programs
// that read a key's position. The keys the user still holds from the hotkey belong to
// another keyboard: the compositor hands a client each keyboard's own modifiers with its keys,
// so they never mix into the typed text, and nothing has to wait for their release.
//
// The keyboard is made at the first send, on the connection it shares with the session's
// focus guard (see ToplevelFocusGuard).
class VirtualKeyboardSender : public KeystrokeSender {
public:
    explicit VirtualKeyboardSender(std::shared_ptr<CompositorConnection> connection);
    ~VirtualKeyboardSender() override;
    VirtualKeyboardSender(const VirtualKeyboardSender &) = delete;
    VirtualKeyboardSender &operator=(const VirtualKeyboardSender &) = delete;

    Availability available() override;
    Sent send(std::string_view keys, const Options &options) override;

private:
    bool makeKeyboard();
    bool useKeymap(std::size_t keymap);
    Sent type(const std::vector<notation::Stroke> &strokes, FocusGuard *guard);
    void tap(std::uint32_t key, std::uint32_t modifiers);

    std::shared_ptr<CompositorConnection> m_connection;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    std::unique_ptr<TextKeymap> m_keymap;
    std::size_t m_keymapInUse = 0; // which of m_keymap's keymaps the keyboard has
};

} // namespace kv::wayland
