#pragma once

#include <QString>

#include <optional>
#include <string>

namespace kv
{

// Text the user typed, as the code-page bytes the password file keeps; nullopt when it holds a
// character the Western code page has no place for (such a text could never be stored as typed).
std::optional<std::string> typedText(const QString &typed);

// Code-page bytes back to what a text box shows.
QString shownText(const std::string &bytes);

// Tells the user that the text they typed into `field` ("Password", "Question", ...) holds
// characters the program cannot keep.
void refuseOutsideCodePage(const QString &field);

} // namespace kv
