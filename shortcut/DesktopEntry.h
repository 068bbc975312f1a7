#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The desktop entry that stands for a shortcut, and the reading of one: what CreateShortcut
// writes and what the hotkey listener grabs and starts. Texts are UTF-8.
namespace kv::shortcut {

// Our own key, carrying the hotkey as "Ctrl+Alt+" and one character.
inline constexpr std::string_view kHotkeyKey = "X-Keyvane-Hotkey";
inline constexpr std::string_view kHotkeyPrefix = "Ctrl+Alt+";

struct DesktopEntry {
    std::string name;
    std::vector<std::string> exec; // program and arguments, each passed on as one argument
    std::string hotkey;            // one character (UTF-8), empty for none
    bool hidden = false;           // Hidden=true: the entry counts as deleted
};

// The file's text. The caller makes sure name, every argument and the hotkey are writable
// (isWritableText) and that the hotkey is at most one character.
std::string formatDesktopEntry(const DesktopEntry &entry);

// Reads an application entry from the [Desktop Entry] group. nullopt when the text is not
// one (no such group, another Type, no Exec, or an Exec value that breaks the quoting rules).
// A hotkey value that is not "Ctrl+Alt+" and exactly one character reads as no hotkey.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text);

// The length in bytes of the UTF-8 character at the start of text (0 when it is not one).
size_t utf8CharLength(std::string_view text);

} // namespace kv::shortcut
