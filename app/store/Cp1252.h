#pragma once

#include <optional>
#include <string>
#include <string_view>

// Texts of the password file and the entry list are single-byte strings of the Windows
// Western code page 1252, held in std::string one byte per character.
namespace kv::cp1252 {

// UTF-8 to code-page bytes; nullopt when a character has no place in the code page (or the
// input is not valid UTF-8).
std::optional<std::string> fromUtf8(std::string_view utf8);
// The Unicode code point of one code-page byte (the unassigned ones keep their own value).
char32_t codePoint(char byte);
// Code-page bytes to UTF-8. The five unassigned codes (0x81 0x8D 0x8F 0x90 0x9D) map to the
// C1 controls of the same value, so every byte string survives the round trip.
std::string toUtf8(std::string_view bytes);

// Marker characters of the entry line.
inline constexpr char kBullet = '\x95'; // "•"
inline constexpr char kYen = '\xA5';    // "¥" separates the fields
inline constexpr char kEmpty = '\xA4';  // "¤", doubled, stands for an empty field
inline constexpr char kCedilla = '\xC7'; // "Ç" marks the target

} // namespace kv::cp1252
