#pragma once

#include <string>
#include <string_view>

// Small text helpers of the editing rules, on code-page 1252 byte strings.
namespace kv::editor::text
{

// Capitals and small letters of the code page (accented letters included); other bytes stay.
char upperChar(char c);
char lowerChar(char c);
std::string upper(std::string_view s);

// True when needle occurs in the text converted to capitals. The needles the rules look for
// are written in capitals already.
bool containsInCapitals(std::string_view text, std::string_view needle);

// Blanks (code 32 only) removed at both ends.
std::string_view trimBlanks(std::string_view s);

// Case-insensitive ordering of whole texts, byte by byte after folding to small letters.
bool lessIgnoringCase(std::string_view a, std::string_view b);

} // namespace kv::editor::text
