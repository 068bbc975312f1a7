#include "core/platform/wayland/WaylandModuleGuard.h"

#include "core/platform/wayland/WaylandModuleText.h"

namespace kv::wayland_module {

WaylandModuleGuard::WaylandModuleGuard(const kv_wayland_module &table, kv_wayland_guard *handle)
    : m_table(table)
    , m_handle(handle)
{
}

WaylandModuleGuard::~WaylandModuleGuard()
{
    m_table.guard_close(m_handle);
}

void WaylandModuleGuard::remember()
{
    m_table.guard_remember(m_handle);
}

bool WaylandModuleGuard::stillThere()
{
    return m_table.guard_still_there(m_handle) != 0;
}

bool WaylandModuleGuard::rememberedNoWindow()
{
    return m_table.guard_remembered_no_window(m_handle) != 0;
}

bool WaylandModuleGuard::rememberedOwnWindow()
{
    return m_table.guard_remembered_own_window(m_handle) != 0;
}

std::string WaylandModuleGuard::rememberedTitle()
{
    std::string title;
    m_table.guard_remembered_title(m_handle, appendText, &title);
    return title;
}

void WaylandModuleGuard::restore()
{
    m_table.guard_restore(m_handle);
}

} // namespace kv::wayland_module
