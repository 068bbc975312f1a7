#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The six settings of the Defaults string (position 1 first):
// 1 prompt to send, 2 long list, 3 no password, 4 skin code, 5 list colour code,
// 6 large description. A reader of one setting looks only at its own position.
struct DefaultsString {
    // The string of a new file and the settings window's design-time choices.
    static constexpr std::string_view kDefault = "100000";
    static constexpr int kSkinCount = 12; // "None" and the eleven pictures
    static constexpr int kColourCount = 5;

    bool promptToSend = true;
    bool longList = false;
    bool noPassword = false;
    char skin = '0';
    int colour = 0;
    bool largeDescription = false;

    // Reads any text the way the settings window opens it: an empty text is the default;
    // positions 1 and 2 are set unless they hold "0" (a missing position counts as set). The
    // no-password flag is set only by a "1", the one value for which start-up skips the
    // password: a short or odd string must never show protection as off, or OK would drop the
    // startup password of a program that asked for it. A skin, colour or large-description
    // position that holds no valid value keeps the design-time choice.
    static DefaultsString read(std::string_view text);
    // The well-formed six characters.
    std::string text() const;
};

// Character n (counted from 1) of a Defaults string, '\0' when the string is shorter.
char defaultsAt(std::string_view defaults, std::size_t n);

// Skin codes "0" to "9", "A" (10), "B" (11) and their indexes; nullopt for any other code.
std::optional<int> skinIndex(char code);
char skinCode(int index);

// The entry list's text colour for colour code 0 to 4 as the forms toolkit writes colours:
// &H00BBGGRR, or a value with the top bit set naming a system colour.
std::uint32_t listColour(int code);
inline constexpr std::uint32_t kSystemColourFlag = 0x80000000u;
inline constexpr std::uint32_t kButtonTextColour = 0x80000012u;

} // namespace kv
