#include "send/ScriptLanguage.h"

#include <algorithm>

namespace kv
{

namespace
{

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::string upperCased(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), upperAscii);
    return upper;
}

} // namespace

std::string ReplaceText(
    std::string_view text, std::string_view find, std::string_view replacement, bool matchCase)
{
    if (find.empty())
        return std::string(text);
    // Searching runs on a folded copy of the same length, so positions carry over.
    const std::string haystack = matchCase ? std::string(text) : upperCased(text);
    const std::string needle = matchCase ? std::string(find) : upperCased(find);
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, from)) {
        result += text.substr(from, at - from);
        result += replacement;
        from = at + find.size();
    }
    result += text.substr(from);
    return result;
}

std::string BraceEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size() * 3);
    for (const char c : text) {
        escaped += '{';
        escaped += c;
        escaped += '}';
    }
    return escaped;
}

std::string DefaultScript(std::string_view userId, std::string_view password)
{
    using namespace script;
    if (!userId.empty() && !password.empty())
        return std::string(kUserVariable) + "  {TAB}  " + std::string(kPasswordVariable);
    if (!userId.empty())
        return std::string(kUserVariable);
    if (!password.empty())
        return std::string(kPasswordVariable);
    return {};
}

namespace script
{

std::string substitute(std::string_view script, std::string_view userId, std::string_view password)
{
    // One pass over the script: a value that itself holds "@PASSWORD@" (or "@USER@") is put in
    // as it is, never searched again.
    static constexpr std::string_view kUser = "@USER@";
    static constexpr std::string_view kPassword = "@PASSWORD@";
    const std::string upper = upperCased(script);
    std::string result;
    result.reserve(script.size() + userId.size() + password.size());
    for (std::size_t at = 0; at < script.size();) {
        const std::string_view rest = std::string_view(upper).substr(at);
        if (!userId.empty() && rest.starts_with(kUser)) {
            result += userId;
            at += kUser.size();
        } else if (!password.empty() && rest.starts_with(kPassword)) {
            result += password;
            at += kPassword.size();
        } else {
            result += script[at++];
        }
    }
    return result;
}

std::vector<std::string> split(std::string_view script)
{
    const std::size_t first = script.find_first_not_of(' ');
    const std::size_t last = script.find_last_not_of(' ');
    std::string rest = first == std::string_view::npos
        ? std::string()
        : std::string(script.substr(first, last - first + 1));
    rest += "  ";

    std::vector<std::string> items;
    std::string_view remaining = rest;
    while (remaining.size() > 1) {
        const std::size_t gap = remaining.find("  ");
        items.emplace_back(remaining.substr(0, gap));
        if (gap == std::string_view::npos)
            break;
        remaining.remove_prefix(gap);
        remaining.remove_prefix(std::min(remaining.find_first_not_of(' '), remaining.size()));
    }
    return items;
}

ItemKind classify(std::string_view item)
{
    if (upperCased(item.substr(0, kAltPrefix.size())) == kAltPrefix)
        return ItemKind::Alt;
    const std::string upper = upperCased(item);
    if (std::find(kKeyNames.begin(), kKeyNames.end(), upper) != kKeyNames.end())
        return ItemKind::Key;
    if (upper == kPauseCommand)
        return ItemKind::Pause;
    if (upper == kProgramCommand)
        return ItemKind::Program;
    if (upper == kMsgBoxCommand)
        return ItemKind::MsgBox;
    return ItemKind::Text;
}

std::vector<Item> parse(std::string_view script, std::string_view userId, std::string_view password)
{
    // Items are cut and classified before the user ID and the password are put in, so a value
    // is always typed as the characters it holds: two spaces inside it do not split it, and a
    // value that reads like a key or command name ("Tab", "@PROGRAM@") is not obeyed.
    std::vector<Item> items;
    for (std::string &text : split(script)) {
        if ((text == kUserVariable && userId.empty())
            || (text == kPasswordVariable && password.empty()))
            continue; // a variable whose field is empty sends nothing
        const ItemKind kind = classify(text);
        if (kind == ItemKind::Text || kind == ItemKind::Alt)
            text = substitute(text, userId, password);
        items.push_back(Item { std::move(text), kind });
    }
    return items;
}

std::string keystrokes(const Item &item)
{
    switch (item.kind) {
    case ItemKind::Alt:
        // "{@ALT:" alone names no character: nothing to hold Alt with.
        if (item.text.size() <= kAltPrefix.size())
            return {};
        return std::string("%{") + item.text[kAltPrefix.size()] + '}';
    case ItemKind::Key:
        return item.text;
    case ItemKind::Text:
        // The first and the last character are the braces, whatever they really are.
        if (item.text.size() < 3)
            return {};
        return BraceEscape(std::string_view(item.text).substr(1, item.text.size() - 2));
    case ItemKind::Pause:
    case ItemKind::Program:
    case ItemKind::MsgBox:
        break;
    }
    return {};
}

} // namespace script
} // namespace kv
