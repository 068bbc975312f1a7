#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Synthesizes keystrokes into the window that has the keyboard focus.
class KeystrokeSender {
public:
    virtual ~KeystrokeSender() = default;
    // True when keystrokes can be synthesized on this desktop (on Linux: an X11 display with
    // the XTest extension). The program refuses to run where they cannot.
    virtual bool available() = 0;
    // Why keystrokes cannot be synthesized on this desktop, for the unsupported-system window;
    // empty where the list of supported systems says enough.
    virtual std::string unavailableReason() { return {}; }
    // Types keys, a text in the keystroke notation ("{a}", runs of braced characters, the key
    // names such as "{ENTER}", "%{f}" for Alt+F), as code-page bytes. Returns false when the
    // keys could not be synthesized at all.
    virtual bool sendKeys(std::string_view keys) = 0;
    // Types keys as sendKeys does, but at once: keys the user still holds down are neither
    // waited for nor released, so the caller never stalls behind a held key.
    virtual bool sendKeysNow(std::string_view keys) = 0;
    // Called once before the first key of a send, with every keys text the send may type.
    // Returns a message for the user (UTF-8) when the send cannot go ahead; nothing has been
    // typed then. A sender that needs the desktop's consent or a session asks for it here,
    // while window events go on.
    virtual std::string beginSend(const std::vector<std::string> &keyTexts)
    {
        (void)keyTexts;
        return {};
    }
    // Ends the send that beginSend began: frees what it took.
    virtual void endSend() { }
    // Notes the window that has the keyboard focus now (before any window of ours shows).
    virtual void rememberFocus() = 0;
    // After our window hid: if the focus fell to no window (or the root), gives it back to the
    // remembered window.
    virtual void restoreFocus() = 0;
    // True when the focused window is the remembered one (or nothing was remembered).
    virtual bool focusIsRemembered() = 0;
    // While guarded, sendKeys types a stroke only while the remembered window has the keyboard
    // focus, looked at before every stroke as closely as the desktop lets a program know it,
    // and stops at the first stroke where it has not: sendKeys then returns false and
    // stoppedForFocus() is true. Off unless the caller turns it on; a sender that cannot tell
    // the focused window types as when unguarded.
    virtual void setFocusGuarded(bool guarded) { (void)guarded; }
    // True when the last sendKeys stopped because the remembered window lost the focus.
    virtual bool stoppedForFocus() { return false; }
    // True when, at rememberFocus, no application window had the focus (none, the desktop's
    // root, or the window manager's own window): there is no window the keys were meant for.
    virtual bool rememberedNoWindow() = 0;
    // True when, at rememberFocus, a window of a running Keyvane (this one or another, see
    // isKeyvaneWindow) had the focus: keys must never be typed there.
    virtual bool rememberedOwnWindow() = 0;
    // The title of the window remembered at rememberFocus (UTF-8); empty where the desktop does
    // not tell it, or no window was remembered. Private like a mail subject: never logged or
    // shown.
    virtual std::string rememberedTitle() { return {}; }
};

} // namespace kv
