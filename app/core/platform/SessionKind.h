#pragma once

#include <string>

namespace kv {

// The desktop the session belongs to, as far as the ways of typing, guarding the focus and
// registering the hotkey differ between desktops.
enum class Desktop {
    Other,
    Gnome,
    Kde,
    Sway,
    Wlroots, // another compositor of the wlroots family: Hyprland, river, labwc, wayfire
};

// How keystrokes reach other programs on this session; every later choice reads from it.
enum class SessionKind {
    X11, // an X11 session: XTest on the X display
    WaylandVirtualKeyboard, // a Wayland compositor that offers zwp_virtual_keyboard_v1
    WaylandPortal, // a Wayland desktop reached through the desktop portal's RemoteDesktop
    WaylandUnusable, // a Wayland desktop that offers no way to type into other programs
};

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

// The plain facts the decision is made from. The environment is always read; the Wayland facts
// are asked of the compositor only on a Wayland session (see SessionProbe).
struct SessionFacts {
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType; // XDG_SESSION_TYPE
    std::string x11Display; // DISPLAY
    std::string currentDesktop; // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string swaySocket; // SWAYSOCK
    // Why the program's Wayland support could not be loaded; empty when it was.
    std::string waylandModuleError;
    // Asked of the compositor.
    bool waylandConnected = false; // the Wayland display could be reached
    bool virtualKeyboard = false; // zwp_virtual_keyboard_manager_v1 is offered
    bool foreignToplevels = false; // zwlr_foreign_toplevel_manager_v1 is offered
    // Asked of the session bus.
    bool remoteDesktopPortal = false; // org.freedesktop.portal.RemoteDesktop is offered
};

struct Session {
    SessionKind kind = SessionKind::X11;
    Desktop desktop = Desktop::Other;
    SenderKind sender = SenderKind::XTest;
    FocusGuardKind focusGuard = FocusGuardKind::X11Focus;
    HotkeyKind hotkey = HotkeyKind::Listener;
    // The running sway's socket (SWAYSOCK), which sway's hotkey binding is given to at once.
    std::string swaySocket;
    // Why nothing can be typed here, in the user's words; empty unless the kind is
    // WaylandUnusable.
    std::string unusableReason;
};

// True when the environment says this is a Wayland session: the compositor must then be asked
// what it offers before the session can be decided. An X11 session is decided from the
// environment alone, so it never pays for a connection to a compositor.
bool isWaylandSession(const SessionFacts &facts);

// The desktop named by the facts (XDG_CURRENT_DESKTOP, else a sway socket).
Desktop desktopOf(const SessionFacts &facts);

// The one decision of which sender, focus guard and hotkey registration this session gets.
Session decideSession(const SessionFacts &facts);

} // namespace kv
