#include "core/platform/wayland/WaylandModule.h"

#include "core/platform/wayland/WaylandModuleGuard.h"
#include "core/platform/wayland/WaylandModuleSender.h"
#include "core/platform/wayland/WaylandModuleText.h"

#include <new>

namespace kv::wayland_module {

namespace {

// Empty when there is nothing to refuse.
std::string refusal(const std::filesystem::path &path, const std::string &why)
{
    if (why.empty())
        return {};
    return "Keyvane's Wayland module " + path.string() + " " + why
        + ": install Keyvane again.";
}

} // namespace

Module::Module(const std::filesystem::path &path)
    : m_library(path)
{
    if (!m_library.loaded()) {
        m_error = "Keyvane's Wayland module " + path.string()
            + " cannot be loaded: " + m_library.error() + ".";
        return;
    }
    m_error = refusal(path, checkTable());
    if (!m_error.empty()) {
        m_table = nullptr;
        return;
    }
    // Kept for the process: the objects it makes may live as long as the program.
    m_library.keepLoaded();
}

// Why the module's table cannot be used, in the words that follow the file's name; empty when
// it can (m_table then holds it). Only the version and the size are read before both match.
std::string Module::checkTable()
{
    const auto entry
        = reinterpret_cast<kv_wayland_module_entry_fn>(m_library.symbol(KV_WAYLAND_MODULE_ENTRY));
    if (!entry)
        return "is of another version (it has no " KV_WAYLAND_MODULE_ENTRY ")";
    m_table = entry();
    if (!m_table)
        return "is damaged (its entry gives no table)";
    const std::string needs = "this Keyvane needs ABI " + std::to_string(KV_WAYLAND_MODULE_ABI);
    if (m_table->abi_version != KV_WAYLAND_MODULE_ABI)
        return "is of another version (ABI " + std::to_string(m_table->abi_version) + "; " + needs
            + ")";
    if (m_table->size < sizeof(kv_wayland_module))
        return "is of another version (its table has " + std::to_string(m_table->size)
            + " bytes; " + needs + ", " + std::to_string(sizeof(kv_wayland_module)) + " bytes)";
    return {};
}

std::optional<Offers> Module::globals(const std::string &display) const
{
    std::uint32_t offered = 0;
    if (!m_table || !m_table->globals(display.c_str(), &offered))
        return std::nullopt;
    return Offers {.virtualKeyboard = (offered & KV_WAYLAND_OFFERS_VIRTUAL_KEYBOARD) != 0,
                   .foreignToplevels = (offered & KV_WAYLAND_OFFERS_FOREIGN_TOPLEVELS) != 0};
}

std::optional<wayland::SeatKeymap> Module::readSeatKeymap(const std::string &display) const
{
    if (!m_table)
        return std::nullopt;
    wayland::SeatKeymap seat;
    std::uint32_t layout = 0;
    int layoutKnown = 0;
    if (!m_table->read_keymap(display.c_str(), appendText, &seat.keymap, &layout, &layoutKnown))
        return std::nullopt;
    if (layoutKnown)
        seat.layout = layout;
    return seat;
}

SenderAndGuard Module::makeSenderAndGuard(const std::string &display,
                                          const std::string &ownAppId) const
{
    if (!m_table)
        return {};
    kv_wayland_connection *connection = m_table->connection_open(display.c_str());
    if (!connection)
        throw std::bad_alloc();
    kv_wayland_sender *sender = m_table->sender_open(connection);
    kv_wayland_guard *guard = m_table->guard_open(connection, ownAppId.c_str());
    m_table->connection_close(connection);
    SenderAndGuard made;
    if (sender)
        made.sender = std::make_unique<WaylandModuleSender>(*m_table, sender);
    if (guard)
        made.guard = std::make_unique<WaylandModuleGuard>(*m_table, guard);
    if (!made.sender || !made.guard)
        throw std::bad_alloc();
    return made;
}

const Module &load(const std::filesystem::path &programFolder)
{
    static const Module module(programFolder / kFileName);
    return module;
}

std::optional<wayland::SeatKeymap> readSeatKeymap(const std::filesystem::path &programFolder,
                                                  const std::string &display)
{
    return load(programFolder).readSeatKeymap(display);
}

} // namespace kv::wayland_module
