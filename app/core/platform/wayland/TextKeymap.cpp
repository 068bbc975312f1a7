#include "core/platform/wayland/TextKeymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace kv::wayland {

namespace {

// Keycode 8 is evdev's reserved key 0, which compositors may drop.
constexpr std::uint32_t kFirstKeycode = 9;
constexpr std::uint32_t kEvdevOffset = 8;

std::string keyName(std::uint32_t keycode)
{
    return "<K" + std::to_string(keycode) + '>';
}

std::string keysymName(std::uint32_t keysym)
{
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return "NoSymbol";
    return name;
}

} // namespace

TextKeymap::TextKeymap(const std::vector<std::uint32_t> &keysyms)
    : m_keysyms(keysyms.begin(),
                keysyms.begin() + std::ptrdiff_t(std::min(keysyms.size(), kMaxSymbols)))
{
    const std::uint32_t alt = kFirstKeycode + std::uint32_t(m_keysyms.size());
    std::string keycodes, symbols;
    for (std::uint32_t i = 0; i < m_keysyms.size(); ++i) {
        const std::string key = keyName(kFirstKeycode + i);
        keycodes += "    " + key + " = " + std::to_string(kFirstKeycode + i) + ";\n";
        symbols
            += "    key " + key + " { type = \"TEXT\", [ " + keysymName(m_keysyms[i]) + " ] };\n";
    }
    keycodes += "    " + keyName(alt) + " = " + std::to_string(alt) + ";\n";
    symbols += "    key " + keyName(alt) + " { type = \"TEXT\", [ Alt_L ] };\n";
    symbols += "    modifier_map Mod1 { " + keyName(alt) + " };\n";

    m_text = "xkb_keymap {\n"
             "  xkb_keycodes \"keyvane\" {\n"
             "    minimum = 8;\n"
             "    maximum = 255;\n"
        + keycodes
        + "  };\n"
          // The standard types and interpretations are there for Xwayland: it keeps its old
          // keymap rather than take one without them.
          "  xkb_types \"keyvane\" {\n"
          "    include \"complete\"\n"
          // Caps Lock is taken by every key and leads to its one level: no client then turns
          // a letter's case because a lock is on.
          "    type \"TEXT\" {\n"
          "      modifiers = Lock;\n"
          "      map[Lock] = Level1;\n"
          "      level_name[Level1] = \"Text\";\n"
          "    };\n"
          "  };\n"
          "  xkb_compatibility \"keyvane\" {\n"
          "    include \"complete\"\n"
          "  };\n"
          "  xkb_symbols \"keyvane\" {\n"
        + symbols
        + "  };\n"
          "};\n";
}

std::optional<std::uint32_t> TextKeymap::keyOf(std::uint32_t keysym) const
{
    const auto it = std::find(m_keysyms.begin(), m_keysyms.end(), keysym);
    if (it == m_keysyms.end())
        return std::nullopt;
    return kFirstKeycode + std::uint32_t(it - m_keysyms.begin()) - kEvdevOffset;
}

std::uint32_t TextKeymap::altKey() const
{
    return kFirstKeycode + std::uint32_t(m_keysyms.size()) - kEvdevOffset;
}

} // namespace kv::wayland
