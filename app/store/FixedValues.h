#pragma once

#include <array>
#include <string_view>

// The fixed values of the password-file format, kept together. Every build that shares them
// reads every other's files; changing any of them makes existing files unreadable. They are
// format constants, not secrets: the recovery question and the Defaults string are meant to be
// readable before any password is known.
namespace kv::fixed {

// Put in front of every key before its digit code is taken.
inline constexpr std::string_view kKeyPrefix = "kV";
// Line 1 of the file decrypts to this with the right admin password. 14 characters.
inline constexpr std::string_view kVerificationPhrase = "Keyvane-Verify";
// Key of the question line and the Defaults line: "ÑøÄëÜ" in the Western code page.
inline constexpr std::string_view kFixedKey = "\xD1\xF8\xC4\xEB\xDC";
// The admin password while no startup password is required (one character: "¶").
inline constexpr std::string_view kNoPasswordKey = "\xB6";
// What the four reserved lines of a new file hold.
inline constexpr std::array<std::string_view, 4> kNewFileReserved = {"0", "0", "0", "0"};
// The Defaults string of a new file.
inline constexpr std::string_view kDefaultDefaults = "100000";

} // namespace kv::fixed
