#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/platform/posix/CheckedModule.h"
#include "vanecut.h"

namespace kv::installer {

// The shortcut library loaded from a path and its CreateShortcut bound by name, as the
// installer does with its temporary copy: only a whole file of the user's own, in a folder no
// one else can write (CheckedModule.h). The library stays loaded while this object lives.
class ShortcutLibrary {
public:
    explicit ShortcutLibrary(const std::filesystem::path &path);
    ShortcutLibrary(const ShortcutLibrary &) = delete;
    ShortcutLibrary &operator=(const ShortcutLibrary &) = delete;

    bool isBound() const { return m_create != nullptr; }
    // Why binding failed, as an error number (53: the library could not be loaded, 453: it has
    // no CreateShortcut) and a description that names the file.
    int errorNumber() const { return m_errorNumber; }
    const std::string &error() const { return m_error; }

    // Calls the bound function (only when isBound()).
    std::int32_t createShortcut(std::int32_t folder, const std::string &linkName,
                                const std::string &target, const std::string &hotkey) const;

private:
    posix::CheckedModule m_module;
    CreateShortcutFn m_create = nullptr;
    int m_errorNumber = 0;
    std::string m_error;
};

} // namespace kv::installer
