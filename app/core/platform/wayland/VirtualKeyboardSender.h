#pragma once

#include "core/platform/KeystrokeSender.h"
#include "core/platform/wayland/ToplevelWatch.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::notation {
struct Stroke;
}

namespace kv::wayland {

// Types keystrokes through a virtual keyboard of the compositor (zwp_virtual_keyboard_v1), and
// guards the focus through its foreign toplevel manager (zwlr_foreign_toplevel_manager_v1).
//
// The keyboard's keymaps hold every symbol the keystroke notation can type, each on a key and
// level of its own and characters only on character keys (see TextKeymap), so the text arrives
// the same whatever layout the user's keyboard has and whatever its locks are, also in programs
// that read a key's position. The keys the user still holds from the hotkey belong to
// another keyboard: the compositor hands a client each keyboard's own modifiers with its keys,
// so they never mix into the typed text, and nothing has to wait for their release.
//
// The sender has a connection to the compositor of its own, apart from the toolkit's. It is
// opened when the focus is remembered (before any window of ours shows) or at the first send,
// and the keyboard is made at the first send.
class VirtualKeyboardSender : public KeystrokeSender {
public:
    // display: the Wayland display ("" for the client library's default). ownAppId: the app id
    // of this program's own windows, which are never where keys are meant to go.
    VirtualKeyboardSender(std::string display, std::string ownAppId);
    ~VirtualKeyboardSender() override;
    VirtualKeyboardSender(const VirtualKeyboardSender &) = delete;
    VirtualKeyboardSender &operator=(const VirtualKeyboardSender &) = delete;

    bool available() override;
    std::string unavailableReason() override;
    bool sendKeys(std::string_view keys) override;
    bool sendKeysNow(std::string_view keys) override;
    void rememberFocus() override;
    void restoreFocus() override;
    bool focusIsRemembered() override;
    // Guarded, the compositor is asked for the toplevels' latest states (one round trip)
    // before every stroke.
    void setFocusGuarded(bool guarded) override { m_focusGuarded = guarded; }
    bool stoppedForFocus() override { return m_stoppedForFocus; }
    bool rememberedNoWindow() override;
    bool rememberedOwnWindow() override;
    // The remembered toplevel's title as the compositor reported it then.
    std::string rememberedTitle() override;

private:
    struct Connection;
    Connection *connection();
    bool makeKeyboard(Connection &c);
    bool useKeymap(Connection &c, std::size_t keymap);
    bool type(Connection &c, const std::vector<notation::Stroke> &strokes);

    std::string m_displayName;
    std::string m_ownAppId;
    bool m_connected = false;
    std::unique_ptr<Connection> m_connection;
    // The toplevel activated when the focus was remembered; owned by the connection's watch.
    const ToplevelWatch::Toplevel *m_remembered = nullptr;
    bool m_noWindowFocused = false;
    bool m_ownWindowFocused = false;
    std::string m_rememberedTitle;
    bool m_focusGuarded = false;
    bool m_stoppedForFocus = false;
};

} // namespace kv::wayland
