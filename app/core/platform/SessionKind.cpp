#include "core/platform/SessionKind.h"

#include "core/platform/wayland/WaylandGlobals.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace kv {

namespace {

// The display servers a family of desktops runs on.
enum class Server { X11, Wayland, Either };

// One family of desktops: the names it goes by, how the unsupported-system window lists it,
// and what it gets where it runs. This table is the only place that tells desktops apart; a
// desktop that needs something of its own gets a row here.
struct Family {
    // Names in XDG_CURRENT_DESKTOP (case ignored); none: any desktop the other rows do not name.
    std::array<std::string_view, 5> names;
    bool variantsToo; // "GNOME-Classic", "GNOME-Flashback" count as "GNOME"
    Server server;
    std::string_view listedAs; // in the supported-systems text; empty: not listed
    HotkeyKind hotkey;
    // Where keys go through the desktop portal: the guard it can have, and the layout source.
    FocusGuardKind portalGuard;
    LayoutSource layout;
};

// Named rows first: a name is looked up in table order. On an X11 session GNOME and KDE still
// run their own shortcut services, which would compete with the listener for the same key, so
// their hotkey is the desktop's on either server.
// clang-format off
constexpr std::array<Family, 6> kFamilies {{
    {{"GNOME"}, true, Server::Either, "GNOME",
     HotkeyKind::GSettings, FocusGuardKind::None, LayoutSource::LastForShortcutsOnly},
    {{"KDE"}, false, Server::Either, "KDE Plasma",
     HotkeyKind::KGlobalAccel, FocusGuardKind::KWinScript, LayoutSource::KWinActive},
    {{"sway"}, false, Server::Wayland, "sway",
     HotkeyKind::SwayBinding, FocusGuardKind::None, LayoutSource::KeymapGroup},
    // The rest of the wlroots family: the user binds the key.
    {{"Hyprland", "river", "labwc", "wayfire", "wlroots"}, false, Server::Wayland,
     "Hyprland, river, labwc, wayfire",
     HotkeyKind::None, FocusGuardKind::None, LayoutSource::KeymapGroup},
    {{}, false, Server::X11, "Linux on X11",
     HotkeyKind::Listener, FocusGuardKind::None, LayoutSource::KeymapGroup},
    // Another Wayland compositor (weston, say): typed into only if it offers a way.
    {{}, false, Server::Wayland, {},
     HotkeyKind::None, FocusGuardKind::None, LayoutSource::KeymapGroup},
}};
// clang-format on

// The row a sway socket names when XDG_CURRENT_DESKTOP names nothing (sway started from a
// console).
constexpr std::size_t kSwayRow = 2;

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

bool goesBy(const Family &family, std::string_view name)
{
    return std::any_of(family.names.begin(), family.names.end(), [&](std::string_view own) {
        if (own.empty())
            return false;
        const bool variant = family.variantsToo && name.size() > own.size();
        return sameLetters(variant ? name.substr(0, own.size()) : name, own);
    });
}

// The first family XDG_CURRENT_DESKTOP's list names, else the one a sway socket names.
const Family *namedFamily(const SessionFacts &facts)
{
    std::string_view list = facts.currentDesktop;
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        const std::string_view name = list.substr(0, colon);
        for (const Family &family : kFamilies)
            if (goesBy(family, name))
                return &family;
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    return facts.swaySocket.empty() ? nullptr : &kFamilies[kSwayRow];
}

bool runsOn(const Family &family, Server server)
{
    return family.server == server || family.server == Server::Either;
}

// The named family where it runs on this server, else the row for any other desktop there.
const Family &familyOf(const SessionFacts &facts, Server server)
{
    if (const Family *named = namedFamily(facts); named && runsOn(*named, server))
        return *named;
    return *std::find_if(kFamilies.begin(), kFamilies.end(), [server](const Family &family) {
        return family.names.front().empty() && family.server == server;
    });
}

Session x11Session(const SessionFacts &facts)
{
    Session session;
    session.hotkey = familyOf(facts, Server::X11).hotkey;
    session.x11Display = facts.x11Display;
    session.swaySocket = facts.swaySocket;
    return session;
}

Session unusable(Session session, std::string reason)
{
    session.sender = SenderKind::None;
    session.focusGuard = FocusGuardKind::None;
    session.titleKnown = false;
    session.unusableReason = std::move(reason);
    return session;
}

std::string unreachableReason(const SessionFacts &facts)
{
    const std::string name = facts.waylandDisplay.empty() ? "wayland-0" : facts.waylandDisplay;
    return "Keyvane cannot reach the Wayland display \"" + name
        + "\" of this session: it cannot be connected to, or it did not answer within "
        + std::to_string(wayland::WaylandGlobals::kAnswerWithin.count() / 1000)
        + " seconds. So Keyvane cannot type into other programs.";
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

Session decideSession(const SessionFacts &facts)
{
    if (!isWaylandSession(facts))
        return x11Session(facts);
    // A Wayland display that cannot be reached beside an X display that is named: a stale
    // variable in an X session, most likely. X11 is what works there.
    if (facts.waylandModuleError.empty() && !facts.waylandConnected && !facts.x11Display.empty())
        return x11Session(facts);

    const Family &family = familyOf(facts, Server::Wayland);
    Session session;
    session.hotkey = family.hotkey;
    session.x11Display = facts.x11Display;
    session.waylandDisplay = facts.waylandDisplay;
    session.swaySocket = facts.swaySocket;
    if (!facts.waylandModuleError.empty())
        return unusable(session, facts.waylandModuleError);
    if (!facts.waylandConnected)
        return unusable(session, unreachableReason(facts));
    if (facts.virtualKeyboard) {
        session.sender = SenderKind::VirtualKeyboard;
        session.focusGuard
            = facts.foreignToplevels ? FocusGuardKind::ForeignToplevel : FocusGuardKind::None;
    } else if (facts.remoteDesktopPortal) {
        session.sender = SenderKind::Portal;
        session.focusGuard = family.portalGuard;
        session.layout = family.layout;
    } else {
        return unusable(session,
                        "This Wayland desktop lets no program type into other programs: its "
                        "compositor offers no virtual keyboard (zwp_virtual_keyboard_v1), and no "
                        "desktop portal offers remote desktop input.");
    }
    session.titleKnown = session.focusGuard != FocusGuardKind::None;
    return session;
}

std::string supportedSystemsText()
{
    std::string x11;
    std::string wayland;
    for (const Family &family : kFamilies) {
        if (family.listedAs.empty())
            continue;
        std::string &list = family.server == Server::X11 ? x11 : wayland;
        list += (list.empty() ? "" : ", ") + std::string(family.listedAs);
    }
    return x11 + "; on Wayland: " + wayland;
}

} // namespace kv
