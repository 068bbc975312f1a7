#pragma once

#include <string>
#include <string_view>

// Small text helpers of the editing rules, on code-page 1252 byte strings.
namespace kv::editor::text
{

// Small letter of a capital of the code page, accented letters included; other bytes stay.
char lowerChar(char c);
// ASCII letters in capitals. Everything the rules compare in capitals (script items, typed
// keys) is ASCII, and no letter of the code page has an ASCII capital, so accented letters
// can stay as they are.
std::string upper(std::string_view s);

// True when needle occurs in the text converted to capitals. The needles the rules look for
// are written in capitals already.
bool containsInCapitals(std::string_view text, std::string_view needle);

// Blanks (code 32 only) removed at both ends.
std::string_view trimBlanks(std::string_view s);

// Case-insensitive ordering of whole texts, byte by byte after folding to small letters.
bool lessIgnoringCase(std::string_view a, std::string_view b);

} // namespace kv::editor::text
