#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kv::notation
{

// One key stroke to synthesize: the symbol to produce, and whether Alt is held with it.
struct Stroke {
    // The keysym to look for on the keyboard and to put on a spare key when no key has it.
    std::uint32_t keysym = 0;
    // Another keysym that produces the same character (the Unicode form 0x01000000 + code point
    // where the legacy keysym is preferred), 0 when there is none.
    std::uint32_t alternative = 0;
    bool alt = false;

    friend bool operator==(const Stroke &, const Stroke &) = default;
};

// Reads the keystroke notation (code-page 1252 bytes): the empty text; one or more
// one-character forms "{c}" run together; one key name such as "{ENTER}" in any letter case;
// "%{c}" for c with Alt held. Returns nullopt for a text in none of these forms, or when a
// character cannot be typed (control codes other than Tab, Enter, Backspace and Escape, and
// the five unassigned codes).
std::optional<std::vector<Stroke>> parseKeys(std::string_view keys);

// The keysyms of one code-page character, nullopt when it has none.
std::optional<Stroke> strokeForByte(unsigned char byte);

// The keysyms of every stroke the notation can produce, each once: every character of the code
// page that can be typed, and every key name.
std::vector<std::uint32_t> everyKeysym();

// The keysym of one of the 28 key names ("ENTER", "f5", ... without braces, any letter case).
std::optional<std::uint32_t> namedKeysym(std::string_view name);

} // namespace kv::notation
