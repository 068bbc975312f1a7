#pragma once

#include <filesystem>

#include <sys/types.h>

// The installer's file steps on this system. Results are 0 or the errno of the failure.
namespace kv::installer {

// Creates the install folder with every missing parent. The folder itself is made private to
// the user (0700) since it will hold the password file and the programs the hotkey starts: a
// new one is created so, an existing one owned by the user is tightened. A folder owned by
// someone else (or a link to one) is refused with EPERM and left as it is: its owner could
// replace the programs.
int CreateInstallFolder(const std::filesystem::path &folder);

// Copies the file at source over target with the given permissions. The copy is written to a
// new file beside the target and renamed over it only when complete, so a failed copy leaves
// the old target as it was, and a running program being replaced keeps running.
int CopyReplacing(const std::filesystem::path &source, const std::filesystem::path &target,
                  mode_t mode);

} // namespace kv::installer
