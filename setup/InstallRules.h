#pragma once

#include <string>
#include <string_view>

// The installer's rules for folders and the hotkey letter: plain text in, plain text out.
namespace kv::installer {

// The install folder proposed at start, in Windows form with a final "\", chosen from the path
// of the user's desktop folder: a desktop inside a profile under "C:\Documents and Settings"
// gives "Kvane\" in that profile, one under "C:\WINDOWS\DESKTOP" or "C:\WINNT\Profiles\"
// gives "C:\Program Files\Kvane\", anything else (every Linux desktop) "C:\Kvane\".
std::string DefaultInstallFolder(std::string_view desktopPath);

// A Windows-form folder on this system: a leading drive root "C:\" (any letter case) stands
// for the home folder, and "\" becomes "/". "C:\Kvane\" with home "/home/ann" is
// "/home/ann/Kvane/".
std::string LocalFolder(std::string_view windowsForm, std::string_view home);

// The install folder for a folder picked in the browser, with a final separator: the picked
// folder itself when it is already named "Kvane" (letter case included), else its "Kvane"
// subfolder. Empty when nothing was picked.
std::string FolderFromChoice(std::string_view chosen, char separator);

// The folder without its final separator (the root "/" stays as it is).
std::string WithoutFinalSeparator(std::string_view folder, char separator);

// The hotkey letter must be exactly one character from "A" to "Z".
bool IsValidHotkey(std::string_view text);

} // namespace kv::installer
