#include "core/platform/SessionKind.h"

#include "core/platform/wayland/WaylandGlobals.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace kv {

namespace {

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsWithLetters(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && sameLetters(text.substr(0, prefix.size()), prefix);
}

// One name of XDG_CURRENT_DESKTOP's list; Other for a name no row depends on.
Desktop desktopNamed(std::string_view name)
{
    // GNOME and its variants ("GNOME-Classic", "GNOME-Flashback"; Ubuntu lists "ubuntu:GNOME").
    if (startsWithLetters(name, "GNOME"))
        return Desktop::Gnome;
    if (sameLetters(name, "KDE"))
        return Desktop::Kde;
    if (sameLetters(name, "sway"))
        return Desktop::Sway;
    constexpr std::array<std::string_view, 5> wlroots {"Hyprland", "river", "labwc", "wayfire",
                                                       "wlroots"};
    if (std::any_of(wlroots.begin(), wlroots.end(),
                    [&](std::string_view known) { return sameLetters(name, known); }))
        return Desktop::Wlroots;
    return Desktop::Other;
}

HotkeyKind waylandHotkey(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Sway:
        return HotkeyKind::SwayBinding;
    case Desktop::Gnome:
        return HotkeyKind::GSettings;
    case Desktop::Kde:
        return HotkeyKind::KGlobalAccel;
    case Desktop::Wlroots:
    case Desktop::Other:
        break;
    }
    return HotkeyKind::None;
}

Session unusable(Session session, std::string reason)
{
    session.kind = SessionKind::WaylandUnusable;
    session.sender = SenderKind::None;
    session.focusGuard = FocusGuardKind::None;
    session.unusableReason = std::move(reason);
    return session;
}

} // namespace

bool isWaylandSession(const SessionFacts &facts)
{
    // The login manager's word for an X11 session wins over a stray Wayland display (a nested
    // compositor started inside the X session, say): the windows the user works in are X's.
    if (sameLetters(facts.sessionType, "x11") && !facts.x11Display.empty())
        return false;
    return !facts.waylandDisplay.empty() || sameLetters(facts.sessionType, "wayland");
}

Desktop desktopOf(const SessionFacts &facts)
{
    std::string_view list = facts.currentDesktop;
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        const Desktop named = desktopNamed(list.substr(0, colon));
        if (named != Desktop::Other)
            return named;
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    return facts.swaySocket.empty() ? Desktop::Other : Desktop::Sway;
}

Session decideSession(const SessionFacts &facts)
{
    Session session;
    session.desktop = desktopOf(facts);
    session.swaySocket = facts.swaySocket;
    // On an X11 session GNOME and KDE still run their own shortcuts, which would compete with
    // the listener for the same key: the hotkey is the desktop's there too.
    if (session.desktop == Desktop::Gnome || session.desktop == Desktop::Kde)
        session.hotkey = waylandHotkey(session.desktop);
    if (!isWaylandSession(facts))
        return session;

    if (!facts.waylandModuleError.empty()) {
        session.hotkey = waylandHotkey(session.desktop);
        return unusable(session, facts.waylandModuleError);
    }
    if (!facts.waylandConnected && !facts.x11Display.empty()) {
        // A Wayland display that cannot be reached beside an X display that is named: a stale
        // variable in an X session, most likely. X11 is what works there.
        return session;
    }
    session.hotkey = waylandHotkey(session.desktop);
    if (!facts.waylandConnected) {
        const std::string name = facts.waylandDisplay.empty() ? "wayland-0" : facts.waylandDisplay;
        return unusable(session,
                        "Keyvane cannot reach the Wayland display \"" + name
                            + "\" of this session: it cannot be connected to, or it did not "
                              "answer within "
                            + std::to_string(wayland::WaylandGlobals::kAnswerWithin.count() / 1000)
                            + " seconds. So Keyvane cannot type into other programs.");
    }
    if (facts.virtualKeyboard) {
        session.kind = SessionKind::WaylandVirtualKeyboard;
        session.sender = SenderKind::VirtualKeyboard;
        session.focusGuard
            = facts.foreignToplevels ? FocusGuardKind::ForeignToplevel : FocusGuardKind::None;
        return session;
    }
    if (facts.remoteDesktopPortal) {
        session.kind = SessionKind::WaylandPortal;
        session.sender = SenderKind::Portal;
        session.focusGuard
            = session.desktop == Desktop::Kde ? FocusGuardKind::KWinScript : FocusGuardKind::None;
        return session;
    }
    return unusable(session,
                    "This Wayland desktop lets no program type into other programs: its "
                    "compositor offers no virtual keyboard (zwp_virtual_keyboard_v1), and no "
                    "desktop portal offers remote desktop input.");
}

} // namespace kv
