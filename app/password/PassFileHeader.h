#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv
{

// What the startup password window needs from a password file before it is unlocked: what
// either format keeps readable without the admin password. Every read here opens the file
// without blocking (a FIFO or device at the name is never read) and reads only its head.

struct StoredHeader {
    bool isProtected = false;
    // The Defaults string and the recovery question; nullopt when the file ends before them
    // (an old file cut short).
    std::optional<std::string> defaults;
    std::optional<std::string> question;
    // A protected file without a recovery slot: "I Forgot My Password" cannot work.
    bool hasRecovery = true;
};

// The header of the file at the path; nullopt when there is no ordinary file there, it cannot
// be read, or its protected header is damaged (the unlock then says what is wrong).
std::optional<StoredHeader> readStoredHeader(const std::filesystem::path &path);

// The first `count` lines of an old-format file at the path (fewer when the file is shorter),
// without their line ends. nullopt when the file cannot be opened or read.
std::optional<std::vector<std::string>> readLeadingLines(
    const std::filesystem::path &path, std::size_t count);

// The Defaults string stored in the file, of either format; nullopt when the file cannot be
// read or ends before it.
std::optional<std::string> storedDefaults(const std::filesystem::path &path);

// True when the Defaults string says that no startup password is required.
bool defaultsSkipPassword(std::string_view defaults);
// The skin code of the Defaults string; '\0' when the string is too short to hold one, which is
// not "0": the window takes the light labels of a skin, with no picture to tile.
char defaultsSkinCode(std::string_view defaults);

// Recovery ("I Forgot My Password") on the file at the path, of either format. A protected
// file's recovery slot is opened with the answer (one key derivation), and the password it
// gives is accepted only once it also opens the file and its header checks out (a second
// one). Letter case counts.
struct Recovery {
    enum class Result {
        Recovered,         // password holds the admin password
        WrongAnswer,
        NoRecovery,        // a protected file without a recovery slot
        HeaderChanged,     // the file's header was changed outside Keyvane
        ParametersRefused, // reason says why
        Unreadable,        // no ordinary file, or it cannot be read or is damaged; reason says why
    };
    Result result = Result::Unreadable;
    std::string password;
    std::string reason;
};
Recovery recoverPassword(const std::filesystem::path &path, std::string_view answer);

// Recovery on an old-format file: the admin password that `answer` unlocks from the Encrypted
// Admin line, accepted only when it also opens the verification line. nullopt for a wrong answer. The answer is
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
