/*
 * Collects the facts about the session and passes them to decideSession, which makes the choice.
 * The environment is read first, because isWaylandSession needs it to tell whether the compositor
 * has to be asked at all. Facts that were not asked for keep their false default.
 */
#include "core/platform/SessionProbe.h"

#include "core/platform/portal/RemoteDesktopPresence.h"
#include "core/platform/wayland/WaylandGlobals.h"

#include <cstdlib>

namespace kv {

namespace {

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

SessionFacts environmentFacts()
{
    SessionFacts facts;
    facts.waylandDisplay = variable("WAYLAND_DISPLAY");
    facts.sessionType = variable("XDG_SESSION_TYPE");
    facts.x11Display = variable("DISPLAY");
    facts.currentDesktop = variable("XDG_CURRENT_DESKTOP");
    facts.swaySocket = variable("SWAYSOCK");
    return facts;
}

Session probeSession()
{
    SessionFacts facts = environmentFacts();
    if (isWaylandSession(facts)) {
        if (const auto globals = wayland::WaylandGlobals::ask(facts.waylandDisplay)) {
            facts.waylandConnected = true;
            facts.virtualKeyboard = globals->offers("zwp_virtual_keyboard_manager_v1");
            facts.foreignToplevels = globals->offers("zwlr_foreign_toplevel_manager_v1");
        }
        // The portal is asked only when the answer can matter: decideSession prefers a virtual
        // keyboard and does not use the portal without a connection.
        if (facts.waylandConnected && !facts.virtualKeyboard)
            facts.remoteDesktopPortal = portal::remoteDesktopOffered();
    }
    return decideSession(facts);
}

} // namespace kv
