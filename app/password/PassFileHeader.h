#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv
{

// What the startup password window needs from a password file before it is unlocked: the
// header lines that can be read (or used) without the admin password.

// The first `count` lines of the file at the path (fewer when the file is shorter), without
// their line ends. nullopt when the file cannot be opened or read.
std::optional<std::vector<std::string>> readLeadingLines(
    const std::filesystem::path &path, std::size_t count);

// The Defaults string stored in the file's Defaults line; nullopt when the file cannot be read
// or ends before that line.
std::optional<std::string> storedDefaults(const std::filesystem::path &path);

// True when the Defaults string says that no startup password is required.
bool defaultsSkipPassword(std::string_view defaults);
// The skin code of the Defaults string; '\0' when the string is too short to hold one, which is
// not "0": the window takes the light labels of a skin, with no picture to tile.
char defaultsSkinCode(std::string_view defaults);

// Recovery: the admin password that `answer` unlocks from the Encrypted Admin line, accepted
// only when it also opens the verification line. nullopt for a wrong answer. The answer is
// compared by its effect as a key, so letter case counts.
std::optional<std::string> recoverAdminPassword(std::string_view verificationLine,
    std::string_view encryptedAdminLine, std::string_view answer);

// Moves a damaged password file out of the way so a new one can take its place, keeping it for
// the user: "<name>.damaged", else "<name>.damaged.2", ".3", ... An existing file is never
// replaced. Returns the new path, or the reason for the user when the file could not be moved.
struct SetAsideResult {
    std::optional<std::filesystem::path> keptAs;
    std::string error;
};
SetAsideResult setAsideDamagedFile(const std::filesystem::path &path);

} // namespace kv
