#include "core/platform/hotkey/SwayText.h"

namespace kv::sway {

const std::vector<SwayText::Refused> &SwayText::refused()
{
    // A line break ends the configuration line. A backslash is an escape to sway's parser even
    // inside single quotes, where the shell takes it as it is, and sway removes it from a
    // configuration file's lines but not from a command given to the running sway: no one
    // spelling reaches the shell as the same path both ways.
    static const std::vector<Refused> table {
        {'\\', "backslash (\\)"},
        {'\n', "line break"},
    };
    return table;
}

std::vector<std::string> SwayText::refusedIn(std::string_view text)
{
    std::vector<std::string> names;
    for (const Refused &refused : refused()) {
        if (text.find(refused.character) != std::string_view::npos)
            names.emplace_back(refused.name);
    }
    return names;
}

std::string SwayText::rule()
{
    std::string text;
    for (const Refused &refused : refused())
        text += (text.empty() ? "no " : " and no ") + std::string(refused.name);
    return text;
}

std::optional<std::string> SwayText::word(std::string_view path, Use use)
{
    if (path.empty() || path.front() != '/' || !refusedIn(path).empty())
        return std::nullopt;
    // Each variable replacement turns $$ into $ (and leaves no other $ safe).
    const std::string dollar = use == Use::Include ? "$$" : "$$$$";
    std::string word = "/'";
    for (const char c : path.substr(1)) {
        if (c == '\'')
            word += "'\"'\"'";
        else if (c == '$')
            word += dollar;
        else
            word += c;
    }
    return word + '\'';
}

} // namespace kv::sway
