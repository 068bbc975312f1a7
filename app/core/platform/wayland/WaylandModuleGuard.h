#pragma once

#include "core/platform/FocusGuard.h"
#include "core/platform/wayland/WaylandModuleAbi.h"

namespace kv::wayland_module {

// The Wayland module's foreign-toplevel focus guard, seen from the program: every call goes
// through the module's table to its guard handle.
class WaylandModuleGuard : public FocusGuard {
public:
    // Takes the handle over; the table must stay loaded for the guard's lifetime.
    WaylandModuleGuard(const kv_wayland_module &table, kv_wayland_guard *handle);
    ~WaylandModuleGuard() override;
    WaylandModuleGuard(const WaylandModuleGuard &) = delete;
    WaylandModuleGuard &operator=(const WaylandModuleGuard &) = delete;

    void remember() override;
    bool stillThere() override;
    bool rememberedNoWindow() override;
    bool rememberedOwnWindow() override;
    std::string rememberedTitle() override;
    void restore() override;

private:
    const kv_wayland_module &m_table;
    kv_wayland_guard *m_handle;
};

} // namespace kv::wayland_module
