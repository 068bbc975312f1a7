#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The keystroke script language: a script is one line of items, each wrapped in "{" and "}",
// separated by two or more spaces ("{@USER@}  {TAB}  {@PASSWORD@}"). All texts are code-page
// byte strings. Letter case is folded for ASCII letters only: every name of the language is
// ASCII, and no letter of the code page upper-cases into ASCII, so nothing is lost by that.
namespace kv
{

// Returns text with every occurrence of find replaced. The search starts at the first
// character and resumes right after each inserted replacement, so a replacement that contains
// find is not replaced again. With matchCase off, letter case is ignored when searching. An
// empty find leaves the text unchanged.
std::string ReplaceText(
    std::string_view text, std::string_view find, std::string_view replacement, bool matchCase);

// Every character wrapped in its own braces, in order: "ab" gives "{a}{b}".
std::string BraceEscape(std::string_view text);

// The script an entry gets when none was given, from which of its fields are filled in.
std::string DefaultScript(std::string_view userId, std::string_view password);

namespace script
{

enum class ItemKind {
    Alt, // "{@ALT:x@}": Alt held down with the seventh character
    Key, // one of the key names, any letter case
    Pause, // "{PAUSE}": a wait, nothing typed
    Program, // "{@PROGRAM@}": start the entry's program or open its web page
    MsgBox, // "{@MSG_BOX@}": ask the user to confirm the target has loaded
    Text, // anything else: its inner text is typed literally
};

struct Item {
    std::string text; // the item as it stands in the script, braces included
    ItemKind kind = ItemKind::Text;
    bool operator==(const Item &) const = default;
};

// The key names in the order they are tested. Items are compared upper-cased against these.
inline constexpr std::array<std::string_view, 28> kKeyNames { "{BKSP}", "{DELETE}", "{DOWN}",
    "{END}", "{INSERT}", "{ENTER}", "{ESC}", "{HELP}", "{HOME}", "{LEFT}", "{NUMLOCK}", "{PGDN}",
    "{PGUP}", "{RIGHT}", "{TAB}", "{UP}", "{F1}", "{F2}", "{F3}", "{F4}", "{F5}", "{F6}", "{F7}",
    "{F8}", "{F9}", "{F10}", "{F11}", "{F12}" };

inline constexpr std::string_view kUserVariable = "{@USER@}";
inline constexpr std::string_view kPasswordVariable = "{@PASSWORD@}";
inline constexpr std::string_view kProgramCommand = "{@PROGRAM@}";
inline constexpr std::string_view kMsgBoxCommand = "{@MSG_BOX@}";
inline constexpr std::string_view kPauseCommand = "{PAUSE}";
inline constexpr std::string_view kAltPrefix = "{@ALT:";

// Puts the user ID for every "@USER@" and the password for every "@PASSWORD@", any letter
// case, braces left in place, in one pass from left to right (inserted text is never searched
// again). An empty field replaces nothing.
std::string substitute(std::string_view script, std::string_view userId, std::string_view password);

// Cuts a script into items at runs of two or more spaces, after trimming its outer spaces. An
// empty script gives one empty item.
std::vector<std::string> split(std::string_view script);

ItemKind classify(std::string_view item);

// The items the send sequence queues, in sending order, each with its kind: the script is cut
// into items, a variable whose field is empty ("{@USER@}" or "{@PASSWORD@}" exactly) is dropped,
// and the fields are put into the text and Alt items. The kind is decided before the fields are
// put in, so what a user ID or password holds is always typed literally.
std::vector<Item> parse(
    std::string_view script, std::string_view userId, std::string_view password);

// What the keystroke sender receives for the item: "%{x}" for Alt, the key item unchanged, the
// braced characters of a text item's inner text. Empty for an item that types nothing (the
// commands, a text item of fewer than three characters, an Alt item with no character).
std::string keystrokes(const Item &item);

} // namespace script
} // namespace kv
