#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sway {

// Paths written into sway's configuration and commands, quoted so that sway and what it hands
// them to take them as they are. An include line's path goes through sway's line parser, its
// variable replacement ($name, $$ for a dollar) and then word expansion (wordexp, which runs
// $(...) unless quoted); an exec binding's command goes through the parser, the variable
// replacement twice (when the binding is read, and when the key runs it), a split at ',' and
// ';' outside quotes, and then `sh -c`. Both take the path as one word of the form /'...'
// (single quotes, with a ' written '"'"'), which sway and the shell read alike, with each $
// doubled once per replacement. Only what neither can carry through is refused.
class SwayText {
public:
    // A character no quoting gets through as it is, and its name for the user.
    struct Refused {
        char character;
        const char *name;
    };
    // Every refused character: the rule and its message both come from this table.
    static const std::vector<Refused> &refused();
    // The names of the refused characters the text holds, in the table's order.
    static std::vector<std::string> refusedIn(std::string_view text);
    // "no backslash (\) and no line break": what a path must be without, for the user.
    static std::string rule();

    enum class Use {
        Include, // an include line's path
        Exec, // the command of an exec binding
    };
    // The absolute path as one such word; nullopt when it is not absolute or holds a refused
    // character.
    static std::optional<std::string> word(std::string_view path, Use use);
};

} // namespace kv::sway
