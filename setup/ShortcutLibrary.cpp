#include "setup/ShortcutLibrary.h"

namespace kv::installer {

ShortcutLibrary::ShortcutLibrary(const std::filesystem::path &path)
    : m_module(path)
{
    if (!m_module.loaded()) {
        m_errorNumber = 53;
        m_error = "File not found: " + path.string() + " (" + m_module.error() + ")";
        return;
    }
    m_create = reinterpret_cast<CreateShortcutFn>(m_module.symbol("CreateShortcut"));
    if (!m_create) {
        m_errorNumber = 453;
        m_error = "Can't find DLL entry point CreateShortcut in " + path.string();
    }
}

std::int32_t ShortcutLibrary::createShortcut(std::int32_t folder, const std::string &linkName,
                                             const std::string &target,
                                             const std::string &hotkey) const
{
    return m_create(folder, linkName.c_str(), target.c_str(), hotkey.c_str());
}

} // namespace kv::installer
