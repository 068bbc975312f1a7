#include "settings/DefaultsString.h"

#include <array>

namespace kv {

char defaultsAt(std::string_view defaults, std::size_t n)
{
    // Testing n first keeps n - 1 from wrapping round when n is 0.
    return n >= 1 && n <= defaults.size() ? defaults[n - 1] : '\0';
}

std::optional<int> skinIndex(char code)
{
    if (code >= '0' && code <= '9')
        return code - '0';
    if (code == 'A')
        return 10;
    if (code == 'B')
        return 11;
    return std::nullopt;
}

char skinCode(int index)
{
    // The index must lie within 0 to 11 for skinIndex to read the code back: 10 gives 'A'.
    return index < 10 ? char('0' + index) : char('A' + index - 10);
}

std::uint32_t listColour(int code)
{
    static constexpr std::array<std::uint32_t, DefaultsString::kColourCount> kColours
        = {0x800000u, 0xFF0000u, 0xFFFFFFu, kButtonTextColour, 0x80u};
    // A code outside 0 to 4 makes at() throw; a negative one becomes a huge index.
    return kColours.at(std::size_t(code));
}

DefaultsString DefaultsString::read(std::string_view text)
{
    if (text.empty())
        text = kDefault;
    DefaultsString d;
    d.promptToSend = defaultsAt(text, 1) != '0';
    d.longList = defaultsAt(text, 2) != '0';
    d.noPassword = defaultsAt(text, 3) == '1';
    if (skinIndex(defaultsAt(text, 4)))
        d.skin = defaultsAt(text, 4);
    if (const char colour = defaultsAt(text, 5); colour >= '0' && colour < '0' + kColourCount)
        d.colour = colour - '0';
    if (const char large = defaultsAt(text, 6); large == '0' || large == '1')
        d.largeDescription = large == '1';
    return d;
}

std::string DefaultsString::text() const
{
    const auto flag = [](bool on) { return on ? '1' : '0'; };
    return {flag(promptToSend),
            flag(longList),
            flag(noPassword),
            skinIndex(skin) ? skin : '0',
            char('0' + (colour >= 0 && colour < kColourCount ? colour : 0)),
            flag(largeDescription)};
}

} // namespace kv
