#pragma once

#include "core/platform/KeystrokeSender.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace kv::x11
{

struct Stroke;
class KeyboardMap;

// Types keystrokes into the focused X window through the XTest extension.
//
// Characters are looked up in the keyboard's current group and level, so the text comes out
// the same on any layout. A character that no key produces is put on a spare keycode (the same
// symbol on both levels); the server and the clients are given a moment to take in the new
// map before the key is pressed and again before the map is restored, so the keymap is as it
// was when sendKeys returns. While characters are typed, locked modifiers (Caps Lock,
// Num Lock, ...) are released and afterwards locked again, and modifier keys or Enter still
// held from the key press that started the send are waited for (bounded) and then released.
class X11KeystrokeSender : public KeystrokeSender
{
public:
    // display: the X display to use ("" for $DISPLAY); nullopt on a desktop without X11, where
    // the sender is unavailable and sends nothing.
    explicit X11KeystrokeSender(std::optional<std::string> display);
    ~X11KeystrokeSender() override;
    X11KeystrokeSender(const X11KeystrokeSender &) = delete;
    X11KeystrokeSender &operator=(const X11KeystrokeSender &) = delete;

    bool available() override;
    bool sendKeys(std::string_view keys) override;
    bool sendKeysNow(std::string_view keys) override;
    void rememberFocus() override;
    void restoreFocus() override;
    bool focusIsRemembered() override;
    bool rememberedNoWindow() override { return m_noWindowFocused; }

    // How long held modifier keys are waited for before they are released by force.
    void setHeldKeyTimeout(std::chrono::milliseconds timeout) { m_heldKeyTimeout = timeout; }

private:
    Display *display();
    void waitForHeldKeys(const KeyboardMap &map);
    bool send(std::string_view keys, bool waitForHeld);
    bool typeStrokes(const std::vector<Stroke> &strokes, bool waitForHeld);
    unsigned long topLevel(unsigned long window);
    unsigned long clientWindow(unsigned long window);
    bool windowManagerRuns();

    std::optional<std::string> m_displayName;
    bool m_opened = false;
    Display *m_display = nullptr;
    std::optional<bool> m_available;
    unsigned long m_rememberedFocus = 0;
    unsigned long m_rememberedTop = 0;
    bool m_noWindowFocused = false;
    std::chrono::milliseconds m_heldKeyTimeout { 1000 };
};

} // namespace kv::x11
