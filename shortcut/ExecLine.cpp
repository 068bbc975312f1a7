/*
 * Converts desktop entry values, which carry two layers: the quoting of arguments inside, and the
 * string escapes around the whole value. execLine quotes each argument and then escapes the line;
 * parseExecLine goes the other way, removing the escapes first, then the quotes, and the field
 * codes last. A change to one direction needs its counterpart in the other, or arguments no longer
 * come back as they were written.
 */
#include "ExecLine.h"

namespace kv::shortcut {

namespace {

// Characters that may stand in an Exec argument only inside double quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters that a backslash escapes inside double quotes.
constexpr std::string_view kQuotedEscapes = "\"`$\\";

// The parameter is unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as
// below 0x20.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Expands the field codes of one unquoted argument; nullopt when it held field codes only
// (such an argument stands for files or an icon, which a hotkey start never has).
std::optional<std::string> expandFieldCodes(const std::string &argument)
{
    std::string out;
    bool hadCode = false;
    for (size_t i = 0; i < argument.size(); ++i) {
        // A '%' at the very end has no code after it and is kept as text.
        if (argument[i] != '%' || i + 1 == argument.size()) {
            out += argument[i];
            continue;
        }
        const char code = argument[++i];
        if (code == '%') {
            out += '%';
        } else {
            hadCode = true;
        }
    }
    // "%f" alone vanishes, "--open=%f" becomes "--open=" and "100%%" becomes "100%". An argument
    // that was empty from the start held no code and stays an empty argument.
    if (hadCode && out.empty())
        return std::nullopt;
    return out;
}

} // namespace

std::string escapeValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        // Only the outermost spaces need the escape: " a b " is written as \sa b\s.
        case ' ': out += i == 0 || i + 1 == text.size() ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescapeValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char c = value[i + 1]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += c;
        }
        ++i;
    }
    return out;
}

bool isWritableText(std::string_view text)
{
    for (const unsigned char c : text)
        if (isControl(c) && c != '\n' && c != '\t' && c != '\r')
            return false;
    return true;
}

std::string execLine(const std::vector<std::string> &argv)
{
    std::string line;
    for (const auto &argument : argv) {
        // After the first argument the line holds at least its two quotes, so the separator is
        // added even when that argument is empty.
        if (!line.empty())
            line += ' ';
        line += '"';
        for (const char c : argument) {
            // A backslash ends up as four in the file: a\b is quoted as "a\\b" here, and
            // escapeValue then doubles both backslashes.
            if (kQuotedEscapes.find(c) != std::string_view::npos)
                line += '\\';
            if (c == '%')
                line += '%';
            line += c;
        }
        line += '"';
    }
    return escapeValue(line);
}

std::optional<std::vector<std::string>> parseExecLine(std::string_view value)
{
    // The escapes go first, so an \s or \n in the value has become a real space or newline here
    // and separates arguments unless it is quoted.
    const std::string line = unescapeValue(value);
    std::vector<std::string> argv;
    std::string argument;
    bool inArgument = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument) {
                if (auto expanded = expandFieldCodes(argument))
                    argv.push_back(std::move(*expanded));
                argument.clear();
                inArgument = false;
            }
            continue;
        }
        // Set before the quote is looked at, so that "" counts as an argument although it adds no
        // characters.
        inArgument = true;
        // Quoted and bare parts that touch form one argument: a"b c"d gives the single argument ab
        // cd.
        if (c != '"') {
            if (kReserved.find(c) != std::string_view::npos || isControl(c))
                return std::nullopt;
            argument += c;
            continue;
        }
        // A quoted part: runs to the next unescaped double quote.
        for (++i;; ++i) {
            if (i == line.size())
                return std::nullopt;
            const char q = line[i];
            if (q == '"')
                break;
            if (q == '\\') {
                // Inside quotes a backslash must stand before one of the four escapable
                // characters; before anything else, or at the end of the line, the whole value is
                // refused.
                if (i + 1 == line.size() || kQuotedEscapes.find(line[i + 1]) == std::string_view::npos)
                    return std::nullopt;
                argument += line[++i];
                continue;
            }
            argument += q;
        }
    }
    // The last argument has no separator after it, so the loop has not stored it yet.
    if (inArgument)
        if (auto expanded = expandFieldCodes(argument))
            argv.push_back(std::move(*expanded));
    // A value of field codes alone leaves no arguments, and one that starts with "" names an empty
    // program; neither can be started.
    if (argv.empty() || argv.front().empty())
        return std::nullopt;
    return argv;
}

} // namespace kv::shortcut
