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
// Field limits the entry form enforces.
inline constexpr std::size_t kDescriptionLimit = 500;
inline constexpr std::size_t kFieldLimit = 40; // user ID and password
// The longest target path or address a stored entry line can carry. The original line cipher
// wrote every position as a four-digit token, so it handled at most 3,333 characters of plain
// text with its 8 salt characters; a stored line is at most the budget above, three field
// separators, the five characters that frame a target ("ÇÇ", "Ç-" and the kind) and the target
// itself. Keeping within that leaves every file readable by any reader of the format.
inline constexpr std::size_t kMaxTargetLength = 3333 - 8 - kLineBudget - 3 - 5;

// Builds the entry line; the keystrokes are cut to what the budget leaves.
std::string build(const Entry &entry);
// Keystroke characters an entry with these fields may keep.
std::size_t keystrokeBudget(std::string_view description, std::string_view userId,
                            std::string_view password);
Entry decode(std::string_view entryLine);
// The description alone, as decode gives it, without copying the line.
std::string_view descriptionOf(std::string_view entryLine);

// True when the line is one the entry form could have built: "• " and a description of 1 to
// kDescriptionLimit characters without line breaks, the pad, a user ID and a password of at most
// kFieldLimit characters each (not both empty, neither holding a line break), keystrokes that
// are not empty and keep within the budget, and a target no longer than kMaxTargetLength. Lines
// from outside (an import) are held to this before they join the list.
bool isAcceptable(std::string_view entryLine);

// Entry line to stored line: the 65 characters before the first "¥" are dropped.
std::string toStored(std::string_view entryLine);
// Stored line to entry line; nullopt when the line holds no "¥" (a damaged line).
std::optional<std::string> fromStored(std::string_view storedLine);

} // namespace entryline
} // namespace kv
