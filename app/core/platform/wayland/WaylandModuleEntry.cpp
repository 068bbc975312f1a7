// The Wayland module's entry points (see WaylandModule.h); nothing else is exported.

#include "core/platform/wayland/CompositorConnection.h"
#include "core/platform/wayland/SeatKeymap.h"
#include "core/platform/wayland/ToplevelFocusGuard.h"
#include "core/platform/wayland/VirtualKeyboardSender.h"
#include "core/platform/wayland/WaylandGlobals.h"
#include "core/platform/wayland/WaylandModule.h"

#include <type_traits>

extern "C" {

__attribute__((visibility("default"))) bool
kvWaylandGlobals(const char *display, bool *virtualKeyboard, bool *foreignToplevels)
{
    const auto globals = kv::wayland::WaylandGlobals::ask(display ? display : "");
    if (!globals)
        return false;
    *virtualKeyboard = globals->offers("zwp_virtual_keyboard_manager_v1");
    *foreignToplevels = globals->offers("zwlr_foreign_toplevel_manager_v1");
    return true;
}

__attribute__((visibility("default"))) kv::KeystrokeSender *
kvMakeWaylandSender(const char *display, const char *ownAppId, kv::FocusGuard **guard)
{
    const auto connection
        = std::make_shared<kv::wayland::CompositorConnection>(display ? display : "");
    *guard = new kv::wayland::ToplevelFocusGuard(connection, ownAppId ? ownAppId : "");
    return new kv::wayland::VirtualKeyboardSender(connection);
}

__attribute__((visibility("default"))) bool kvReadSeatKeymap(const char *display,
                                                             kv::wayland::SeatKeymap *seat)
{
    auto read = kv::wayland::SeatKeymap::read(display ? display : "");
    if (!read)
        return false;
    *seat = std::move(*read);
    return true;
}
}

// The exported names and types are the ones the loader looks up.
static_assert(sizeof(kv::wayland_module::kGlobalsName) == sizeof("kvWaylandGlobals"));
static_assert(sizeof(kv::wayland_module::kMakeSenderName) == sizeof("kvMakeWaylandSender"));
static_assert(sizeof(kv::wayland_module::kReadKeymapName) == sizeof("kvReadSeatKeymap"));
static_assert(std::is_same_v<decltype(&kvWaylandGlobals), kv::wayland_module::Globals>);
static_assert(std::is_same_v<decltype(&kvMakeWaylandSender), kv::wayland_module::MakeSender>);
static_assert(std::is_same_v<decltype(&kvReadSeatKeymap), kv::wayland_module::ReadKeymap>);
