#include "editor/TitleMatch.h"

#include "store/Cp1252.h"


namespace kv::editor {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 to code points; a malformed sequence becomes one replacement character per byte, so a
// damaged title still matches in its readable parts.
std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80  ? 1
            : lead >= 0xC2 && lead < 0xE0 ? 2
            : lead >= 0xE0 && lead < 0xF0 ? 3
            : lead >= 0xF0 && lead < 0xF5 ? 4
                                          : 0;
        char32_t point = length == 1 ? lead
            : length == 2            ? lead & 0x1F
            : length == 3            ? lead & 0x0F
                                     : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not characters.
        valid = valid && !(length == 3 && point < 0x800)
            && !(length == 4 && (point < 0x10000 || point > 0x10FFFF))
            && !(point >= 0xD800 && point <= 0xDFFF);
        out.push_back(valid ? point : kReplacement);
        i += valid ? length : 1;
    }
    return out;
}

bool isSpace(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters and digits are word characters. Above ASCII everything is, except the Latin-1
// punctuation and signs, the blocks of punctuation, symbols, arrows, shapes and dingbats, the
// CJK and full-width punctuation, variation selectors, private use, emoji and the
// replacement character.
bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return !(c < 0xC0 || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF)
             || (c >= 0x3000 && c <= 0x303F) || (c >= 0xE000 && c <= 0xF8FF)
             || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE30 && c <= 0xFE6F)
             || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20)
             || (c >= 0x1F000 && c <= 0x1FAFF) || c == kReplacement);
}

// The letters U+00C0..U+00FF and U+0100..U+017F without case and accent; '*' marks a
// character that is no letter (× ÷), '#' one that becomes two letters.
constexpr std::string_view kLatin1
    = "aaaaaa#ceeeeiiiidnooooo*ouuuuy##aaaaaa#ceeeeiiiidnooooo*ouuuuy#y";
constexpr std::string_view kLatinA
    = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii##jjkkklllllll"
      "lllnnnnnnnnnoooooo##rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

void appendFolded(std::u32string &out, char32_t c)
{
    if (c >= 'A' && c <= 'Z') {
        out.push_back(c - 'A' + 'a');
        return;
    }
    char base = 0;
    if (c >= 0xC0 && c <= 0xFF)
        base = kLatin1[c - 0xC0];
    else if (c >= 0x100 && c <= 0x17F)
        base = kLatinA[c - 0x100];
    if (base == 0 || base == '*') {
        out.push_back(c);
        return;
    }
    if (base != '#') {
        out.push_back(char32_t(base));
        return;
    }
    switch (c) {
    case 0xC6:
    case 0xE6:
        out += U"ae";
        break; // Æ æ
    case 0xDE:
    case 0xFE:
        out += U"th";
        break; // Þ þ
    case 0xDF:
        out += U"ss";
        break; // ß
    case 0x132:
    case 0x133:
        out += U"ij";
        break; // Ĳ ĳ
    default:
        out += U"oe";
        break; // Œ œ
    }
}

// Case and accents folded away, runs of space made one, no space at either end.
template <typename Text, typename ToCodePoint>
std::u32string fold(const Text &text, ToCodePoint toCodePoint)
{
    std::u32string out;
    out.reserve(text.size());
    for (const auto unit : text) {
        const char32_t c = toCodePoint(unit);
        if (isSpace(c)) {
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
            continue;
        }
        appendFolded(out, c);
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::u32string foldCodePage(std::string_view bytes)
{
    return fold(bytes, cp1252::codePoint);
}

// The description before its hint: the text before the first " - ", " – " or " ("; empty
// where it has none.
std::string_view beforeHint(std::string_view description)
{
    std::size_t cut = std::string_view::npos;
    for (const std::string_view separator : {" - ", " \x96 ", " ("})
        cut = std::min(cut, description.find(separator));
    return cut == std::string_view::npos ? std::string_view() : description.substr(0, cut);
}

// No folding makes a character shorter, and only runs of space shrink: a text with more other
// characters than the folded title has can never be found in it.
bool longerThan(std::string_view bytes, std::size_t limit)
{
    std::size_t count = 0;
    for (const char b : bytes)
        if (!isSpace(cp1252::codePoint(b)) && ++count > limit)
            return true;
    return false;
}

bool foundAsWords(const std::u32string &title, const std::u32string &words)
{
    if (words.empty())
        return false;
    const bool wordAtStart = isWordCharacter(words.front());
    const bool wordAtEnd = isWordCharacter(words.back());
    for (std::size_t at = title.find(words); at != std::u32string::npos;
         at = title.find(words, at + 1)) {
        const std::size_t end = at + words.size();
        const bool startFree = !wordAtStart || at == 0 || !isWordCharacter(title[at - 1]);
        const bool endFree = !wordAtEnd || end == title.size() || !isWordCharacter(title[end]);
        if (startFree && endFree)
            return true;
    }
    return false;
}

} // namespace

std::size_t bestTitleMatch(std::string_view titleUtf8,
                           const std::vector<std::string_view> &descriptions)
{
    const std::u32string title = fold(decodeUtf8(titleUtf8), [](char32_t c) { return c; });
    if (title.empty())
        return 0;
    std::size_t best = 0;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        const std::string_view description = descriptions[i];
        for (const std::string_view candidate : {description, beforeHint(description)}) {
            if (candidate.empty() || longerThan(candidate, title.size()))
                continue;
            const std::u32string folded = foldCodePage(candidate);
            if (folded.size() > bestLength && foundAsWords(title, folded)) {
                best = i;
                bestLength = folded.size();
            }
        }
    }
    return best;
}

} // namespace kv::editor
