#pragma once

#include "core/platform/KeystrokeSender.h"

#include <chrono>
#include <vector>

namespace kv::notation {
struct Stroke;
}

namespace kv::x11 {

class KeyboardMap;
class StrokePlan;
class X11Connection;

// Types keystrokes into the focused X window through the XTest extension.
//
// Characters are looked up in the keyboard's current group and level, so the text comes out
// the same on any layout. A character that no key produces is put on a spare keycode (the same
// symbol on both levels); the server and the clients are given a moment to take in the new
// map before the key is pressed and again before the map is restored, so the keymap is as it
// was when send returns. While characters are typed, locked modifiers (Caps Lock,
// Num Lock, ...) are released and afterwards locked again, and modifier keys or Enter still
// held from the key press that started the send are waited for (bounded) and then released.
//
// Guarded, each stroke is looked at and typed while the server serves no other client (a
// server grab on the connection the guard shares, see X11Connection), so no focus change can
// fall between the look and the key.
class X11KeystrokeSender : public KeystrokeSender {
public:
    // connection: shared with the session's focus guard, outlives the sender.
    explicit X11KeystrokeSender(X11Connection &connection);

    Availability available() override;
    Sent send(std::string_view keys, const Options &options) override;

    // How long held modifier keys are waited for before they are released by force.
    void setHeldKeyTimeout(std::chrono::milliseconds timeout) { m_heldKeyTimeout = timeout; }

private:
    void waitForHeldKeys(const KeyboardMap &map);
    Sent typeStrokes(const std::vector<notation::Stroke> &strokes, const Options &options);
    Sent typeRuns(StrokePlan &plan, unsigned char altKey, FocusGuard *guard);

    X11Connection &m_connection;
    std::chrono::milliseconds m_heldKeyTimeout {1000};
};

} // namespace kv::x11
