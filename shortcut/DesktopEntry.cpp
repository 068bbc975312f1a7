/*
 * Turns a DesktopEntry into the text of a desktop file and back. Both directions leave escaping
 * and Exec quoting to the paired functions of ExecLine and share the hotkey's key name and prefix.
 * The reader goes line by line through the first group, keeps the Exec value raw until the end,
 * and gives an entry only when the type is Application and that value parses.
 */
#include "DesktopEntry.h"

#include "ExecLine.h"

namespace kv::shortcut {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string hotkeyFromValue(std::string_view value)
{
    const std::string text = unescapeValue(value);
    if (!std::string_view(text).starts_with(kHotkeyPrefix))
        return {};
    const std::string_view key = std::string_view(text).substr(kHotkeyPrefix.size());
    const size_t length = utf8CharLength(key);
    // "Ctrl+Alt+é" passes, as its character is 2 bytes long and 2 bytes are left, while
    // "Ctrl+Alt+ab" fails with 1 against 2. The test for 0 comes first because key may be empty,
    // and key[0] must not be read then.
    if (length == 0 || length != key.size() || static_cast<unsigned char>(key[0]) < 0x20)
        return {};
    return std::string(key);
}

} // namespace

size_t utf8CharLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and 0xF5
    // upwards lies beyond Unicode, so none of them can start a character.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
        : lead >= 0xE0 && lead < 0xF0                             ? 3
        : lead >= 0xF0 && lead < 0xF5                             ? 4
                                                                  : 0;
    if (length == 0 || length > text.size())
        return 0;
    // The bytes that follow must look like 10xxxxxx: C3 A9 gives 2, C3 41 gives 0.
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string formatDesktopEntry(const DesktopEntry &entry)
{
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + escapeValue(entry.name) + "\n";
    text += "Exec=" + execLine(entry.exec) + "\n";
    text += "Terminal=false\n";
    if (entry.hidden)
        text += "Hidden=true\n";
    // Prefix and hotkey are escaped as one value, so a space as hotkey stands at its end and is
    // written as \s. A plain space would be trimmed away by the reader.
    if (!entry.hotkey.empty())
        text += std::string(kHotkeyKey) + "=" + escapeValue(std::string(kHotkeyPrefix) + entry.hotkey)
            + "\n";
    return text;
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text)
{
    DesktopEntry entry;
    bool inGroup = false;
    bool seenGroup = false;
    bool application = false;
    std::optional<std::string> exec;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Only the first group may be the main one; later groups are actions and the like.
            inGroup = !seenGroup && line == "[Desktop Entry]";
            // Set for any group header, so a text whose first group is another one never enters
            // the main group and ends as nullopt.
            seenGroup = true;
            continue;
        }
        // The split is at the first '=', so a value may hold further ones.
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Type")
            application = value == "Application";
        else if (key == "Name")
            entry.name = unescapeValue(value);
        else if (key == "Exec")
            exec = std::string(value);
        else if (key == "Hidden")
            entry.hidden = value == "true";
        else if (key == kHotkeyKey)
            entry.hotkey = hotkeyFromValue(value);
    }
    if (!application || !exec)
        return std::nullopt;
    // Parsed only after the loop: when Exec is repeated the last one counts, and a malformed
    // earlier one does no harm.
    auto argv = parseExecLine(*exec);
    if (!argv)
        return std::nullopt;
    entry.exec = std::move(*argv);
    return entry;
}

} // namespace kv::shortcut
