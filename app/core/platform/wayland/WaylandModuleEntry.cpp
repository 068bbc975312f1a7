// The Wayland module's one entry (WaylandModuleAbi.h); nothing else is exported.

#include "core/platform/wayland/CompositorConnection.h"
#include "core/platform/wayland/SeatKeymap.h"
#include "core/platform/wayland/ToplevelFocusGuard.h"
#include "core/platform/wayland/VirtualKeyboardSender.h"
#include "core/platform/wayland/WaylandGlobals.h"
#include "core/platform/wayland/WaylandModuleAbi.h"

namespace {

using namespace kv::wayland;

int globals(const char *display, std::uint32_t *offered)
{
    const auto globals = WaylandGlobals::ask(display ? display : "");
    if (!globals)
        return 0;
    *offered = (globals->offers("zwp_virtual_keyboard_manager_v1")
                    ? KV_WAYLAND_OFFERS_VIRTUAL_KEYBOARD
                    : 0)
        | (globals->offers("zwlr_foreign_toplevel_manager_v1")
               ? KV_WAYLAND_OFFERS_FOREIGN_TOPLEVELS
               : 0);
    return 1;
}

int readKeymap(const char *display, kv_wayland_text_sink sink, void *context,
               std::uint32_t *layout, int *layoutKnown)
{
    const auto seat = SeatKeymap::read(display ? display : "");
    if (!seat)
        return 0;
    sink(context, seat->keymap.data(), seat->keymap.size());
    *layoutKnown = seat->layout.has_value();
    *layout = seat->layout.value_or(0);
    return 1;
}

constexpr kv_wayland_module kTable {
    .abi_version = KV_WAYLAND_MODULE_ABI,
    .size = sizeof(kv_wayland_module),
    .globals = globals,
    .read_keymap = readKeymap,
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) const kv_wayland_module *kv_wayland_module_entry()
{
    return &kTable;
}

// The sender still crosses as a C++ object, outside the table, until it has entries of its own.
__attribute__((visibility("default"))) kv::KeystrokeSender *
kvMakeWaylandSender(const char *display, const char *ownAppId, kv::FocusGuard **guard)
{
    const auto connection = std::make_shared<CompositorConnection>(display ? display : "");
    *guard = new ToplevelFocusGuard(connection, ownAppId ? ownAppId : "");
    return new VirtualKeyboardSender(connection);
}
}

static_assert(std::is_same_v<decltype(&kv_wayland_module_entry), kv_wayland_module_entry_fn>);
