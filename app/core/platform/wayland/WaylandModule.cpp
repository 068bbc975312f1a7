#include "core/platform/wayland/WaylandModule.h"

namespace kv::wayland_module {

namespace {

// The sender still crosses as a C++ object, outside the table, until it has entries of its own.
constexpr char kMakeSenderName[] = "kvMakeWaylandSender";

// Empty when there is nothing to refuse.
std::string refusal(const std::filesystem::path &path, const std::string &why)
{
    if (why.empty())
        return {};
    return "Keyvane's Wayland module " + path.string() + " " + why
        + ": install Keyvane again.";
}

void appendText(void *context, const char *text, std::size_t length)
{
    static_cast<std::string *>(context)->append(text, length);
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
    m_makeSender = reinterpret_cast<decltype(m_makeSender)>(m_library.symbol(kMakeSenderName));
    if (!m_makeSender)
        return "is of another version (it has no " + std::string(kMakeSenderName) + ")";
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

KeystrokeSender *Module::makeSender(const char *display, const char *ownAppId,
                                    FocusGuard **guard) const
{
    return m_table ? m_makeSender(display, ownAppId, guard) : nullptr;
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
