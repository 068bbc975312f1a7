/*
 * Turns a scan report into the text of the status property and back, and makes the stamps that
 * tell whether a report still fits a file. formatStatus writes the owner line and then five
 * tab-separated fields per entry; parseStatus expects that same shape and rejects the whole text
 * when a line departs from it. Escaping keeps raw tabs and newlines out of names, keys and
 * details, so the reader splits first and unescapes each field afterwards.
 */
#include "HotkeyStatus.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <iterator>

namespace kv::hotkey {

namespace {

// Indexed by the numeric value of State, so the order must follow the enum: State::Taken is 2 and
// is written as "taken". A state added there needs its name at the same position here.
constexpr const char *kStateNames[] = {"ok", "busy", "taken", "nokey", "none", "invalid"};

std::optional<State> stateFromName(std::string_view name)
{
    for (size_t i = 0; i < std::size(kStateNames); ++i)
        if (name == kStateNames[i])
            return static_cast<State>(i);
    return std::nullopt;
}

// Fields are tab-separated; file names may hold any byte but the separators, which are
// written as escapes.
std::string escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash takes the next character with it, and one that is neither t nor n stands for
        // itself. A lone backslash at the end of the text is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string_view> split(std::string_view line, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = line.find(separator, start);
        // For the last part end is npos, and substr cuts the oversized length to what is left.
        // Empty parts are kept, so an entry with no key and no detail still has five fields.
        parts.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::string selectionName(int screen)
{
    return "_KEYVANE_HOTKEYS_S" + std::to_string(screen);
}

std::optional<std::string> fileStamp(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    char stamp[128];
    std::snprintf(stamp, sizeof stamp, "%llx:%llx:%lld.%09ld:%lld",
        static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
        static_cast<long long>(info.st_ctim.tv_sec), info.st_ctim.tv_nsec,
        static_cast<long long>(info.st_size));
    return std::string(stamp);
}

std::string formatStatus(const ScanReport &status)
{
    std::string text = "owner\t" + std::to_string(status.owner) + "\n";
    for (const auto &entry : status.entries)
        text += escaped(entry.fileName) + "\t" + entry.stamp + "\t" + escaped(entry.key) + "\t"
            + kStateNames[static_cast<int>(entry.state)] + "\t" + escaped(entry.detail) + "\n";
    return text;
}

std::optional<ScanReport> parseStatus(std::string_view text)
{
    ScanReport status;
    bool first = true;
    for (const auto line : split(text, '\n')) {
        if (line.empty())
            continue;
        const auto fields = split(line, '\t');
        if (first) {
            if (fields.size() != 2 || fields[0] != "owner")
                return std::nullopt;
            const auto [end, error] = std::from_chars(
                fields[1].data(), fields[1].data() + fields[1].size(), status.owner);
            // from_chars stops at the first character that is no digit, so "12x" parses as 12 and
            // only the end check refuses it.
            if (error != std::errc() || end != fields[1].data() + fields[1].size())
                return std::nullopt;
            first = false;
            continue;
        }
        const auto state = fields.size() == 5 ? stateFromName(fields[3]) : std::nullopt;
        if (!state)
            return std::nullopt;
        status.entries.push_back({unescaped(fields[0]), std::string(fields[1]),
            unescaped(fields[2]), *state, unescaped(fields[4])});
    }
    // Text without an owner line, such as empty text, is no report; an owner line alone is a valid
    // report of no entries.
    if (first)
        return std::nullopt;
    return status;
}

std::string describeKey(const std::string &key)
{
    return "Ctrl+Alt+" + (key == " " ? std::string("Space") : key);
}

} // namespace kv::hotkey
