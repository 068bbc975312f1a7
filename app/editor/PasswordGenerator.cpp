/*
 * Makes a random password from a chosen character class and hands it to a password box. generate
 * draws character codes through RandomVal, keeps those that accepts lets through until the length
 * is reached, then patches in a digit or a special if none came up. deliver is a separate step
 * that works on finished text, so the caller generates first and the user is asked afterwards.
 */
#include "editor/PasswordGenerator.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kv::editor::generator
{

namespace
{

constexpr std::string_view kSpecials = "!#$%&*.<>@^";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSpecial(char c)
{
    return kSpecials.find(c) != std::string_view::npos;
}

} // namespace

std::int32_t RandomVal(RandomSource &random, std::int32_t low, std::int32_t high)
{
    // Worked in double so that high - low + 1 cannot overflow. For 33 to 122 the span is 90, and a
    // draw of 0.5 gives 45 + 33 = 78.
    const double span = double(high) - double(low) + 1.0;
    const auto value = std::int32_t(std::floor(random.uniform() * span + double(low)));
    // A source that rounds up to 1.0 must still stay in range.
    return std::clamp(value, low, high);
}

bool accepts(CharClass charClass, char c)
{
    if (c >= 'a' && c <= 'z')
        return true;
    if (charClass == CharClass::Letters)
        return false;
    if (isDigit(c))
        return true;
    return charClass == CharClass::WithSpecials && isSpecial(c);
}

std::string generate(RandomSource &random, CharClass charClass, int length)
{
    // The minimum of 5 also keeps the fixed places 1, 3 and 4 written below inside the string.
    length = std::clamp(length, kMinLength, kMaxLength);
    std::string password;
    while (int(password.size()) < length) {
        const char c = char(RandomVal(random, 33, 122));
        // A code outside the class is dropped and redrawn, not mapped to another, so no accepted
        // character is favoured.
        if (accepts(charClass, c))
            password += c;
    }
    if (charClass != CharClass::Letters
        && std::none_of(password.begin(), password.end(), isDigit)) {
        const std::int32_t d = RandomVal(random, 0, 9);
        // The digit picks its own place: 3 goes to index 1, 7 to index 3.
        password[d <= 4 ? 1 : 3] = char('0' + d);
    }
    // This may overwrite the only digit; no further repair follows.
    if (charClass == CharClass::WithSpecials
        && std::none_of(password.begin(), password.end(), isSpecial))
        password[4] = char(RandomVal(random, 35, 38));
    return password;
}

void deliver(std::string &passwordBox, const std::string &generated, MessageHost &host)
{
    if (passwordBox.empty()) {
        passwordBox = generated;
        return;
    }
    const Answer answer = host.show(Message { "Replace Current Password?",
        "The password is currently: " + passwordBox
            + "\r\n\r\nDo you want to replace it with the following new password?\r\n" + generated,
        Message::Icon::Question, Message::Buttons::YesNo });
    if (answer == Answer::Yes)
        passwordBox = generated;
}

} // namespace kv::editor::generator
