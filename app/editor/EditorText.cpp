/*
 * Folds, searches, trims and orders code-page 1252 text one byte at a time, without consulting the
 * locale.
 */
#include "editor/EditorText.h"

#include <algorithm>

namespace kv::editor::text
{

namespace
{

unsigned char byte(char c)
{
    // Plain char may be signed, which would make accented letters negative and break the range
    // tests and the ordering.
    return static_cast<unsigned char>(c);
}

} // namespace

char lowerChar(char c)
{
    const unsigned char b = byte(c);
    // 0xC9 becomes 0xE9. 0xD7 is the multiplication sign, not a letter, and would turn into the
    // division sign.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return char(b + 0x20);
    switch (b) {
    case 0x8A: // Š
    case 0x8C: // Œ
    case 0x8E: // Ž
        return char(b + 0x10);
    case 0x9F: // Ÿ
        return char(0xFF);
    default:
        return c;
    }
}

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

bool containsInCapitals(std::string_view text, std::string_view needle)
{
    return upper(text).find(needle) != std::string::npos;
}

std::string_view trimBlanks(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // For "  ab " first is 2 and the last non-blank is 3, giving length 2.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return byte(lowerChar(x)) < byte(lowerChar(y)); });
}

} // namespace kv::editor::text
