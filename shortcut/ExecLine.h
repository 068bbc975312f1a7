#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value rules of freedesktop desktop entries, shared by the writer (CreateShortcut) and the
// reader (the hotkey listener), so that both sides agree on every byte. Texts are UTF-8.
namespace kv::shortcut {

// A value of type string as written in the file: backslash, newline, tab and carriage return
// escaped (\\ \n \t \r), a leading or trailing space as \s
// (readers trim plain ones). Other control characters cannot be written:
// callers check with isWritableText first.
std::string escapeValue(std::string_view text);
// Undoes escapeValue; an unknown escape is kept as it stands.
std::string unescapeValue(std::string_view value);
// True when the text holds no control character other than newline, tab and carriage return.
bool isWritableText(std::string_view text);

// The Exec value (as written in the file) that starts argv[0] with the other arguments, each
// passed on as exactly one argument: every argument is double-quoted, with the characters
// " ` $ and backslash escaped by a backslash and "%" doubled; then the whole value is escaped
// as a string.
std::string execLine(const std::vector<std::string> &argv);
// The arguments an Exec value (as written in the file) stands for, with the file-free field
// codes (%f %F %u %U %i %c %k and the deprecated ones) dropped and "%%" read as "%". nullopt
// when the value breaks the quoting rules (an unterminated quote, a reserved character outside
// quotes, an unknown escape inside them) or names no program.
std::optional<std::vector<std::string>> parseExecLine(std::string_view value);

} // namespace kv::shortcut
