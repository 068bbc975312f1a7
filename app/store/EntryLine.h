#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// One stored password entry. All texts are code-page byte strings.
struct Entry {
    std::string description;
    std::string userId;
    std::string password;
    std::string keystrokes;
    std::string targetPath; // program path or web address; empty: no target
    char targetKind = 'P';  // 'P' program, 'W' web page; meaningful only with a target path

    bool operator==(const Entry &) const = default;
};

// The entry line is how an entry lives in the list:
//   "• " description <65 spaces> "¥" user "¥" password "¥" keystrokes ["ÇÇ" path "Ç-" kind]
// with "¤¤" in place of an empty user ID or password. The pad pushes the hidden fields out of
// the list's visible width. The stored line (file form) is the same without the pad.
namespace entryline {

inline constexpr std::size_t kPadLength = 65;
// Bullet, description, user ID, password and keystrokes together never exceed this.
inline constexpr std::size_t kLineBudget = 730;

// Builds the entry line; the keystrokes are cut to what the budget leaves.
std::string build(const Entry &entry);
// Keystroke characters an entry with these fields may keep.
std::size_t keystrokeBudget(std::string_view description, std::string_view userId,
                            std::string_view password);
Entry decode(std::string_view entryLine);

// Entry line to stored line: the 65 characters before the first "¥" are dropped.
std::string toStored(std::string_view entryLine);
// Stored line to entry line; nullopt when the line holds no "¥" (a damaged line).
std::optional<std::string> fromStored(std::string_view storedLine);

} // namespace entryline
} // namespace kv
