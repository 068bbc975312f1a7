#pragma once

#include <filesystem>
#include <string_view>

// The installer leaves a copy of the shortcut library in a private temporary folder; the
// program clears it away when the agreement is accepted and whenever it exits. Installer and
// program share these names.
namespace kv::installer {

// Name of the temporary folder (inside the user's runtime folder).
inline constexpr std::string_view kTempFolderName = "KVNTemp";
// File name of the shortcut library copy inside that folder.
inline constexpr std::string_view kShortcutLibraryName = "libvanecut.so";

// The temporary folder: $XDG_RUNTIME_DIR/KVNTemp when that variable holds an absolute path,
// else /tmp/KVNTemp-<uid>. Only a folder owned by the user (not a symlink) is ever used.
std::filesystem::path InstallerTempFolder();

// Makes the temporary folder ready for the installer's library copy: creates it owner-only
// (0700), or takes the one already there when it is a real folder (not a symlink) owned by the
// user, and makes it owner-only again. Returns 0, or the errno of why it cannot be used
// (EPERM: it belongs to someone else or is not a folder), so nobody else can plant a library.
int MakeInstallerTemp();

// Deletes the library copy when it is an ordinary file owned by the user (a symlink is never
// followed nor removed), then removes the folder when it is owned by the user and empty. Anything
// missing, foreign or still in use is left alone silently.
void ClearInstallerTemp();

} // namespace kv::installer
