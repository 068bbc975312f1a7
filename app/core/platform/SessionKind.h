#pragma once

#include <string>

namespace kv {

enum class SenderKind { None, XTest, VirtualKeyboard, Portal };

enum class FocusGuardKind {
    None, // the active window cannot be known: keys go wherever the focus is
    X11Focus, // the X input focus
    ForeignToplevel, // zwlr_foreign_toplevel_manager_v1: the activated toplevel
    KWinScript, // a KWin script reports the active window
};

enum class HotkeyKind {
    None, // the desktop has no binding Keyvane can register: the user binds the key
    Listener, // the resident listener kvhotkey grabs the key on the X display
    SwayBinding, // a bindsym in a file of Keyvane's own, included from the sway configuration
    GSettings, // a GNOME custom keybinding
    KGlobalAccel, // KDE's global shortcut of the desktop entry's launch action
};

// Which layout of the desktop's keymap is in use, where keys are looked up in that keymap (the
// portal's sender types the desktop's own keycodes).
enum class LayoutSource {
    KeymapGroup, // the group the seat's keymap itself says is in effect
    KWinActive, // KWin tells the active layout; the keymap's group stays at the first
    LastForShortcutsOnly, // the keymap's last layout is GNOME Shell's own, for shortcuts only
};

// The plain facts the decision is made from. The environment is always read; the Wayland facts
// are asked of the compositor only on a Wayland session (see SessionProbe).
struct SessionFacts {
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType; // XDG_SESSION_TYPE
    std::string x11Display; // DISPLAY
    std::string currentDesktop; // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string swaySocket; // SWAYSOCK
    // QT_QPA_PLATFORM: the toolkit platform the user chose; empty leaves it to the program.
    std::string toolkitPlatform;
    // Why the program's Wayland support could not be loaded; empty when it was.
    std::string waylandModuleError;
    // Asked of the compositor.
    bool waylandConnected = false; // the Wayland display could be reached
    bool virtualKeyboard = false; // zwp_virtual_keyboard_manager_v1 is offered
    bool foreignToplevels = false; // zwlr_foreign_toplevel_manager_v1 is offered
    // Asked of the session bus.
    bool remoteDesktopPortal = false; // org.freedesktop.portal.RemoteDesktop is offered
};

// Everything later code needs to know about the desktop, so that no other code looks at the
// environment or names a desktop. The defaults are an X11 session's.
struct Session {
    SenderKind sender = SenderKind::XTest;
    FocusGuardKind focusGuard = FocusGuardKind::X11Focus;
    HotkeyKind hotkey = HotkeyKind::Listener;
    // Read by the portal's sender only; the others type through a keymap of their own or the X
    // server's.
    LayoutSource layout = LayoutSource::KeymapGroup;
    // Whether the window the keys are meant for tells its title (to preselect its entry).
    bool titleKnown = true;
    // The displays later code opens, as the session names them; empty for the default.
    std::string x11Display;
    std::string waylandDisplay; // empty unless the session is a Wayland one
    // sway's IPC socket, where the session names one.
    std::string swaySocket;
    // Why nothing can be typed here, in the user's words; empty where keys can be typed.
    std::string unusableReason;
};

// True when the environment says this is a Wayland session: the compositor must then be asked
// what it offers before the session can be decided. An X11 session is decided from the
// environment alone, so it never pays for a connection to a compositor.
bool isWaylandSession(const SessionFacts &facts);

// The one decision of which sender, focus guard, hotkey registration and layout source this
// session gets; every later choice reads from it.
Session decideSession(const SessionFacts &facts);

// The systems this build types on, as the unsupported-system window lists them: the same
// table the decision reads.
std::string supportedSystemsText();

} // namespace kv
