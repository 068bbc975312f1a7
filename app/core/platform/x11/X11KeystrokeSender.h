#pragma once

#include "core/platform/KeystrokeSender.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
struct xcb_connection_t;

namespace kv::notation
{
struct Stroke;
}

namespace kv::x11
{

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
    // the sender is unavailable and sends nothing. shared: an open connection to that display
    // that outlives the sender (the toolkit's), or null.
    //
    // What must be known before the program's first window shows (are XTest and XKB there,
    // which window has the focus, and its title) is asked in two round trips, over the shared
    // connection where there is one, so the window is not kept waiting for a connection of the
    // sender's own.
    // The rest (the focused window's top-level, whether it is the window manager's own) is
    // looked up at the first send, on the sender's own connection, which it also types over.
    explicit X11KeystrokeSender(std::optional<std::string> display,
                                xcb_connection_t *shared = nullptr);
    ~X11KeystrokeSender() override;
    X11KeystrokeSender(const X11KeystrokeSender &) = delete;
    X11KeystrokeSender &operator=(const X11KeystrokeSender &) = delete;

    bool available() override;
    bool sendKeys(std::string_view keys) override;
    bool sendKeysNow(std::string_view keys) override;
    void rememberFocus() override;
    void restoreFocus() override;
    bool focusIsRemembered() override;
    // Guarded, each stroke is checked and typed while the server serves no other client, so no
    // focus change can fall between the check and the key.
    void setFocusGuarded(bool guarded) override { m_focusGuarded = guarded; }
    bool stoppedForFocus() override { return m_stoppedForFocus; }
    bool rememberedNoWindow() override;
    bool rememberedOwnWindow() override;
    // Read with the focus, in the same questions (_NET_WM_NAME, else WM_NAME); where the
    // focused window is a child of the application's window and carries no title, the
    // application window's is read when first asked.
    std::string rememberedTitle() override;

    // How long held modifier keys are waited for before they are released by force.
    void setHeldKeyTimeout(std::chrono::milliseconds timeout) { m_heldKeyTimeout = timeout; }

private:
    struct StartAnswers;
    std::optional<StartAnswers> askStartQuestions(bool withTitle);
    void resolveFocus();
    Display *display();
    void waitForHeldKeys(const KeyboardMap &map);
    bool send(std::string_view keys, bool waitForHeld);
    bool typeStrokes(const std::vector<notation::Stroke> &strokes, bool waitForHeld);
    bool focusInRememberedTop();

    std::optional<std::string> m_displayName;
    bool m_opened = false;
    Display *m_display = nullptr;
    xcb_connection_t *m_shared = nullptr;
    std::optional<bool> m_available;
    unsigned long m_rememberedFocus = 0;
    unsigned long m_rememberedTop = 0;
    unsigned long m_rememberedClient = 0;
    std::string m_rememberedTitle;
    bool m_noWindowFocused = false;
    bool m_ownWindowFocused = false;
    bool m_focusGuarded = false;
    bool m_stoppedForFocus = false;
    std::chrono::milliseconds m_heldKeyTimeout { 1000 };
};

} // namespace kv::x11
