#include "core/platform/wayland/TextKeymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <map>

namespace kv::wayland {

namespace {

constexpr std::uint32_t kEvdevOffset = 8;
constexpr std::uint32_t kSpaceKey = 57;
constexpr std::size_t kLevels = 4;

// The named keys of the notation on their own keys.
struct NamedKey {
    std::uint32_t keysym;
    std::uint32_t key;
};
constexpr NamedKey kNamedKeys[] = {
    {XKB_KEY_Escape, 1},    {XKB_KEY_BackSpace, 14}, {XKB_KEY_Tab, 15},     {XKB_KEY_Return, 28},
    {XKB_KEY_F1, 59},       {XKB_KEY_F2, 60},        {XKB_KEY_F3, 61},      {XKB_KEY_F4, 62},
    {XKB_KEY_F5, 63},       {XKB_KEY_F6, 64},        {XKB_KEY_F7, 65},      {XKB_KEY_F8, 66},
    {XKB_KEY_F9, 67},       {XKB_KEY_F10, 68},       {XKB_KEY_Num_Lock, 69}, {XKB_KEY_F11, 87},
    {XKB_KEY_F12, 88},      {XKB_KEY_Home, 102},     {XKB_KEY_Up, 103},     {XKB_KEY_Prior, 104},
    {XKB_KEY_Left, 105},    {XKB_KEY_Right, 106},    {XKB_KEY_End, 107},    {XKB_KEY_Down, 108},
    {XKB_KEY_Next, 109},    {XKB_KEY_Insert, 110},   {XKB_KEY_Delete, 111}, {XKB_KEY_Help, 138},
};

// ASCII where the us layout has it: a key and its first two levels.
struct UsKey {
    std::uint32_t key;
    char levels[3];
};
constexpr UsKey kUsKeys[] = {
    {41, "`~"}, {2, "1!"},  {3, "2@"},  {4, "3#"},  {5, "4$"},  {6, "5%"},  {7, "6^"},
    {8, "7&"},  {9, "8*"},  {10, "9("}, {11, "0)"}, {12, "-_"}, {13, "=+"}, {16, "qQ"},
    {17, "wW"}, {18, "eE"}, {19, "rR"}, {20, "tT"}, {21, "yY"}, {22, "uU"}, {23, "iI"},
    {24, "oO"}, {25, "pP"}, {26, "[{"}, {27, "]}"}, {30, "aA"}, {31, "sS"}, {32, "dD"},
    {33, "fF"}, {34, "gG"}, {35, "hH"}, {36, "jJ"}, {37, "kK"}, {38, "lL"}, {39, ";:"},
    {40, "'\""}, {43, "\\|"}, {44, "zZ"}, {45, "xX"}, {46, "cC"}, {47, "vV"}, {48, "bB"},
    {49, "nN"}, {50, "mM"}, {51, ",<"}, {52, ".>"}, {53, "/?"}, {kSpaceKey, " "},
};

constexpr std::uint32_t modifiersOf(std::size_t level)
{
    return (level & 1 ? TextKeymap::kShiftMask : 0) | (level & 2 ? TextKeymap::kLevel3Mask : 0);
}

std::size_t levelOf(std::uint32_t modifiers)
{
    return (modifiers & TextKeymap::kShiftMask ? 1 : 0)
        + (modifiers & TextKeymap::kLevel3Mask ? 2 : 0);
}

std::string keyName(std::uint32_t key)
{
    return "<K" + std::to_string(key + kEvdevOffset) + '>';
}

std::string keysymName(std::uint32_t keysym)
{
    // A character beyond Latin-1 is written as its Unicode keysym, which every client reads by
    // one rule; some clients' tables lack legacy keysyms (Chromium drops XK_permille).
    if (const std::uint32_t cp = xkb_keysym_to_utf32(keysym); keysym >= 0x100 && cp >= 0x100)
        keysym = 0x01000000 | cp;
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return "NoSymbol";
    return name;
}

const UsKey *usKeyOf(std::uint32_t keysym, std::size_t &level)
{
    for (const UsKey &us : kUsKeys) {
        for (level = 0; us.levels[level]; ++level) {
            if (std::uint32_t(static_cast<unsigned char>(us.levels[level])) == keysym)
                return &us;
        }
    }
    return nullptr;
}

// The places every keymap has free beside ASCII, in the order they are filled: the key beside
// the left Shift, then the third and the fourth levels. Space keeps its one level: a Shift or
// AltGr with Space switches input methods in some desktops.
std::vector<TextKeymap::Key> freePlaces()
{
    std::vector<TextKeymap::Key> places;
    for (std::size_t level = 0; level < kLevels; ++level) {
        for (std::uint32_t key : TextKeymap::characterKeys()) {
            if (key == kSpaceKey)
                continue;
            const auto us = std::find_if(std::begin(kUsKeys), std::end(kUsKeys),
                                         [key](const UsKey &u) { return u.key == key; });
            const std::size_t taken = us == std::end(kUsKeys) ? 0 : std::string(us->levels).size();
            if (level >= taken)
                places.push_back({0, key, modifiersOf(level)});
        }
    }
    return places;
}

// The keymap's types and compatibility sections, the same in every keymap.
// The standard types and interpretations are there for Xwayland: it keeps its old keymap rather
// than take one without them. They also bind the third level to Mod5 through the
// ISO_Level3_Shift key.
constexpr char kTypesAndCompatibility[] =
    "  xkb_types \"keyvane\" {\n"
    "    include \"complete\"\n"
    "    virtual_modifiers LevelThree;\n"
    // Caps Lock is taken by every key and changes no level.
    "    type \"TEXT\" {\n"
    "      modifiers = Lock;\n"
    "      map[Lock] = Level1;\n"
    "      level_name[Level1] = \"Text\";\n"
    "    };\n"
    "    type \"TEXT4\" {\n"
    "      modifiers = Shift + Lock + LevelThree;\n"
    "      map[Shift] = Level2;\n"
    "      map[Lock] = Level1;\n"
    "      map[Shift + Lock] = Level2;\n"
    "      map[LevelThree] = Level3;\n"
    "      map[Lock + LevelThree] = Level3;\n"
    "      map[Shift + LevelThree] = Level4;\n"
    "      map[Shift + Lock + LevelThree] = Level4;\n"
    "      level_name[Level1] = \"Text\";\n"
    "      level_name[Level2] = \"Shift\";\n"
    "      level_name[Level3] = \"Third\";\n"
    "      level_name[Level4] = \"Fourth\";\n"
    "    };\n"
    "  };\n"
    "  xkb_compatibility \"keyvane\" {\n"
    "    include \"complete\"\n"
    "  };\n";

} // namespace

const std::vector<std::uint32_t> &TextKeymap::characterKeys()
{
    // 1 .. =, q .. ], a .. ', `, \, z .. /, Space, and the key beside the left Shift.
    static const std::vector<std::uint32_t> keys = [] {
        std::vector<std::uint32_t> k;
        for (std::uint32_t key = 2; key <= 13; ++key)
            k.push_back(key);
        for (std::uint32_t key = 16; key <= 27; ++key)
            k.push_back(key);
        for (std::uint32_t key = 30; key <= 41; ++key)
            k.push_back(key);
        for (std::uint32_t key = 43; key <= 53; ++key)
            k.push_back(key);
        k.push_back(kSpaceKey);
        k.push_back(86);
        return k;
    }();
    return keys;
}

TextKeymap::TextKeymap(const std::vector<std::uint32_t> &keysyms)
{
    std::vector<std::uint32_t> others;
    for (std::uint32_t keysym : keysyms) {
        const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                        [keysym](const NamedKey &n) { return n.keysym == keysym; });
        std::size_t level = 0;
        if (named != std::end(kNamedKeys))
            m_placed.push_back({keysym, {kEveryKeymap, named->key, 0}});
        else if (const UsKey *us = usKeyOf(keysym, level))
            m_placed.push_back({keysym, {kEveryKeymap, us->key, modifiersOf(level)}});
        else
            others.push_back(keysym);
    }
    std::stable_partition(others.begin(), others.end(),
                          [](std::uint32_t keysym) { return keysym < 0x100; });
    const std::vector<Key> places = freePlaces();
    for (std::size_t i = 0; i < others.size(); ++i) {
        Key key = places[i % places.size()];
        key.keymap = i / places.size();
        m_placed.push_back({others[i], key});
    }
    const std::size_t keymaps = std::max<std::size_t>(1, (others.size() + places.size() - 1)
                                                             / places.size());
    for (std::size_t k = 0; k < keymaps; ++k)
        m_texts.push_back(keymapText(k));
}

std::optional<TextKeymap::Key> TextKeymap::keyOf(std::uint32_t keysym) const
{
    const auto it = std::find_if(m_placed.begin(), m_placed.end(),
                                 [keysym](const Placed &p) { return p.keysym == keysym; });
    if (it == m_placed.end())
        return std::nullopt;
    return it->key;
}

std::string TextKeymap::keymapText(std::size_t keymap) const
{
    // Each key's symbols by level; a key of named keys and modifiers has one.
    std::map<std::uint32_t, std::array<std::uint32_t, kLevels>> characters;
    std::map<std::uint32_t, std::uint32_t> single
        = {{kShiftKey, XKB_KEY_Shift_L}, {kLevel3Key, XKB_KEY_ISO_Level3_Shift},
           {kAltKey, XKB_KEY_Alt_L}};
    for (const Placed &p : m_placed) {
        if (p.key.keymap != kEveryKeymap && p.key.keymap != keymap)
            continue;
        const bool named = std::any_of(std::begin(kNamedKeys), std::end(kNamedKeys),
                                       [&p](const NamedKey &n) { return n.keysym == p.keysym; });
        if (named) {
            single[p.key.key] = p.keysym;
        } else {
            // Levels no symbol takes stay NoSymbol (0).
            characters[p.key.key][levelOf(p.key.modifiers)] = p.keysym;
        }
    }

    std::string keycodes, symbols;
    const auto declare = [&keycodes](std::uint32_t key) {
        keycodes += "    " + keyName(key) + " = " + std::to_string(key + kEvdevOffset) + ";\n";
    };
    for (const auto &[key, levels] : characters) {
        declare(key);
        std::string list;
        for (std::uint32_t keysym : levels)
            list += (list.empty() ? "" : ", ") + keysymName(keysym);
        symbols += "    key " + keyName(key) + " { type = \"TEXT4\", [ " + list + " ] };\n";
    }
    for (const auto &[key, keysym] : single) {
        declare(key);
        symbols += "    key " + keyName(key) + " { type = \"TEXT\", [ " + keysymName(keysym)
            + " ] };\n";
    }
    symbols += "    modifier_map Shift { " + keyName(kShiftKey) + " };\n";
    symbols += "    modifier_map Mod5 { " + keyName(kLevel3Key) + " };\n";
    symbols += "    modifier_map Mod1 { " + keyName(kAltKey) + " };\n";

    return "xkb_keymap {\n"
           "  xkb_keycodes \"keyvane\" {\n"
           "    minimum = 8;\n"
           "    maximum = 255;\n"
        + keycodes
        + "  };\n"
        + kTypesAndCompatibility
        + "  xkb_symbols \"keyvane\" {\n"
        + symbols
        + "  };\n"
          "};\n";
}

} // namespace kv::wayland
