#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Where the special folders of a shortcut are on a freedesktop system (the XDG base directory
// and user directory rules, read from the environment of the calling process).
namespace kv::shortcut {

enum SpecialFolder : int32_t {
    kDesktop = 0,  // the user's desktop
    kPrograms = 2, // the applications menu
    kStartup = 7,  // programs started at login
};

// $HOME when it is an absolute path, else the home folder of the user's account.
std::optional<std::filesystem::path> homeFolder();
// $XDG_DATA_HOME/applications (default ~/.local/share/applications).
std::optional<std::filesystem::path> applicationsFolder();
// The DESKTOP folder of ~/.config/user-dirs.dirs (XDG_CONFIG_HOME honoured), else ~/Desktop.
std::optional<std::filesystem::path> desktopFolder();
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
std::optional<std::filesystem::path> autostartFolder();
// The folder for a special-folder identifier, of which only the low 16 bits count; nullopt
// for identifiers without a place here or when the home folder is unknown.
std::optional<std::filesystem::path> specialFolder(int32_t folder);

// Creates the folder and every missing parent, new ones private to the user (0700). Returns 0
// or the errno of the step that failed (ENOTDIR when a part of the path is not a folder).
int makeFolders(const std::filesystem::path &folder);

} // namespace kv::shortcut
