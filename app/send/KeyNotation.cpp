#include "send/KeyNotation.h"

#include "store/Cp1252.h"

#define XK_PUBLISHING // the typographic symbols: dashes, quotes, bullet, ellipsis
#define XK_LATIN2
#define XK_LATIN9
#define XK_TECHNICAL
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace kv::notation
{

namespace
{

constexpr std::uint32_t kUnicodeKeysym = 0x01000000;

struct NamedKey {
    std::string_view name;
    std::uint32_t keysym;
};

constexpr std::array<NamedKey, 28> kNamedKeys = { {
    { "BKSP", XK_BackSpace },
    { "DELETE", XK_Delete },
    { "DOWN", XK_Down },
    { "END", XK_End },
    { "INSERT", XK_Insert },
    { "ENTER", XK_Return },
    { "ESC", XK_Escape },
    { "HELP", XK_Help },
    { "HOME", XK_Home },
    { "LEFT", XK_Left },
    { "NUMLOCK", XK_Num_Lock },
    { "PGDN", XK_Next },
    { "PGUP", XK_Prior },
    { "RIGHT", XK_Right },
    { "TAB", XK_Tab },
    { "UP", XK_Up },
    { "F1", XK_F1 },
    { "F2", XK_F2 },
    { "F3", XK_F3 },
    { "F4", XK_F4 },
    { "F5", XK_F5 },
    { "F6", XK_F6 },
    { "F7", XK_F7 },
    { "F8", XK_F8 },
    { "F9", XK_F9 },
    { "F10", XK_F10 },
    { "F11", XK_F11 },
    { "F12", XK_F12 },
} };

// Code points of the code page's upper half that X names with a legacy keysym. The others
// (ˆ ‹ › ˜) only have the Unicode form.
constexpr std::array<std::pair<char32_t, std::uint32_t>, 23> kLegacyKeysyms = { {
    { 0x20AC, XK_EuroSign },
    { 0x201A, XK_singlelowquotemark },
    { 0x0192, XK_function },
    { 0x201E, XK_doublelowquotemark },
    { 0x2026, XK_ellipsis },
    { 0x2020, XK_dagger },
    { 0x2021, XK_doubledagger },
    { 0x2030, XK_permille },
    { 0x0160, XK_Scaron },
    { 0x0152, XK_OE },
    { 0x017D, XK_Zcaron },
    { 0x2018, XK_leftsinglequotemark },
    { 0x2019, XK_rightsinglequotemark },
    { 0x201C, XK_leftdoublequotemark },
    { 0x201D, XK_rightdoublequotemark },
    { 0x2022, XK_enfilledcircbullet },
    { 0x2013, XK_endash },
    { 0x2014, XK_emdash },
    { 0x2122, XK_trademark },
    { 0x0161, XK_scaron },
    { 0x0153, XK_oe },
    { 0x017E, XK_zcaron },
    { 0x0178, XK_Ydiaeresis },
} };

char32_t codePoint(unsigned char byte)
{
    const std::string utf8 = cp1252::toUtf8(std::string(1, char(byte)));
    const auto b = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(utf8[i])); };
    switch (utf8.size()) {
    case 1:
        return b(0);
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    default:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    }
}

std::string upper(std::string_view text)
{
    std::string out(text);
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

} // namespace

std::optional<std::uint32_t> namedKeysym(std::string_view name)
{
    const std::string wanted = upper(name);
    for (const NamedKey &key : kNamedKeys) {
        if (key.name == wanted)
            return key.keysym;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> everyKeysym()
{
    std::vector<std::uint32_t> keysyms;
    const auto add = [&](std::uint32_t keysym) {
        if (std::find(keysyms.begin(), keysyms.end(), keysym) == keysyms.end())
            keysyms.push_back(keysym);
    };
    for (int byte = 0; byte < 256; ++byte) {
        if (const auto stroke = strokeForByte(static_cast<unsigned char>(byte)))
            add(stroke->keysym);
    }
    for (const NamedKey &key : kNamedKeys)
        add(key.keysym);
    return keysyms;
}

std::optional<Stroke> strokeForByte(unsigned char byte)
{
    switch (byte) {
    case '\b':
        return Stroke { XK_BackSpace };
    case '\t':
        return Stroke { XK_Tab };
    case '\n':
    case '\r':
        return Stroke { XK_Return };
    case 0x1b:
        return Stroke { XK_Escape };
    default:
        break;
    }
    const char32_t cp = codePoint(byte);
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return std::nullopt; // control codes, including the unassigned bytes
    if (cp <= 0xFF) // Latin-1 keysyms equal their code points
        return Stroke { std::uint32_t(cp), kUnicodeKeysym | std::uint32_t(cp) };
    for (const auto &[unicode, keysym] : kLegacyKeysyms) {
        if (unicode == cp)
            return Stroke { keysym, kUnicodeKeysym | std::uint32_t(cp) };
    }
    return Stroke { kUnicodeKeysym | std::uint32_t(cp) };
}

std::optional<std::vector<Stroke>> parseKeys(std::string_view keys)
{
    std::vector<Stroke> strokes;
    if (keys.empty())
        return strokes;
    if (keys.size() == 4 && keys.starts_with("%{") && keys[3] == '}') {
        auto stroke = strokeForByte(static_cast<unsigned char>(keys[2]));
        if (!stroke)
            return std::nullopt;
        stroke->alt = true;
        strokes.push_back(*stroke);
        return strokes;
    }
    if (keys.size() > 2 && keys.front() == '{' && keys.back() == '}') {
        if (const auto keysym = namedKeysym(keys.substr(1, keys.size() - 2))) {
            strokes.push_back(Stroke { *keysym });
            return strokes;
        }
    }
    if (keys.size() % 3 != 0)
        return std::nullopt;
    for (std::size_t i = 0; i < keys.size(); i += 3) {
        if (keys[i] != '{' || keys[i + 2] != '}')
            return std::nullopt;
        const auto stroke = strokeForByte(static_cast<unsigned char>(keys[i + 1]));
        if (!stroke)
            return std::nullopt;
        strokes.push_back(*stroke);
    }
    return strokes;
}

} // namespace kv::notation
