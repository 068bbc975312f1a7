#include "core/platform/SessionProbe.h"

#include "core/platform/portal/RemoteDesktopPresence.h"
#include "core/platform/wayland/WaylandModule.h"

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
    facts.toolkitPlatform = variable("QT_QPA_PLATFORM");
    return facts;
}

Session probeSession(const std::filesystem::path &programFolder)
{
    SessionFacts facts = environmentFacts();
    if (isWaylandSession(facts)) {
        const wayland_module::Module &module = wayland_module::load(programFolder);
        facts.waylandModuleError = module.error();
        if (const auto offers = module.globals(facts.waylandDisplay)) {
            facts.waylandConnected = true;
            facts.virtualKeyboard = offers->virtualKeyboard;
            facts.foreignToplevels = offers->foreignToplevels;
        }
        if (facts.waylandConnected && !facts.virtualKeyboard)
            facts.remoteDesktopPortal = portal::remoteDesktopOffered();
    }
    return decideSession(facts);
}

} // namespace kv
