#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv::editor {

// The entry to select for the window the keys are meant for, by that window's title.
//
// A description (code-page bytes, without the list's "• ") matches when it occurs in the title
// (UTF-8) as whole words, ignoring letter case and accents: "Example Mail" is found in
// "Inbox – Example Mail – Mozilla Firefox", "Mail" is not found in "Gmail". Runs of white space
// count as one space. Descriptions often carry a hint after a separator ("Mail - work",
// "Bank (joint)"): the part before the first " - ", " – " or " (" matches on its own as well,
// so "Bank (joint)" is chosen for "Online Bank — Login". Among several matches the longest
// matched text wins (a whole description over the shorter part before its hint); between
// equals, the first in list order. No match, or an empty title: the first entry (0).
//
// Letters of the Latin blocks lose their accents and case (é → e, Ł → l, ß → ss, Æ → ae);
// characters of other scripts are word characters compared as they are. Punctuation,
// symbols and emoji separate words.
std::size_t bestTitleMatch(std::string_view titleUtf8,
                           const std::vector<std::string_view> &descriptions);

} // namespace kv::editor
