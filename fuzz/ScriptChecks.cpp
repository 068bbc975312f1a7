/*
 * Tests the script language on one fuzz input, which is cut into a user ID, a password and a
 * script. The script is split and joined again, then parsed with both fields empty, then parsed
 * twice with filled fields to compare the kinds, and last put through two replacements that must
 * leave it as it was. The split's items, less the variables, are the expected result of the first
 * parse, so a fault in splitting is told before one in parsing.
 */
#include "FuzzChecks.h"

#include "send/ScriptLanguage.h"

#include <algorithm>

namespace kv::fuzz {

namespace {

// The trimmed script with every run of two or more spaces made exactly two: what the items
// joined by two spaces must give back.
std::string normalizedGaps(std::string_view script)
{
    // A script of nothing but spaces has no first character to start from and gives an empty text,
    // the same as joined gives for a single empty item.
    const std::size_t first = script.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    script = script.substr(first, script.find_last_not_of(' ') - first + 1);
    std::string out;
    for (std::size_t at = 0; at < script.size();) {
        // The trim leaves a non-space at the end, so a run always ends inside the text; on a
        // non-space the run is 0. In a script of a, three spaces and b, the run at index 1 is 4 -
        // 1 = 3: two spaces are added and the loop goes on at index 4. A single space is copied as
        // it is.
        const std::size_t run = std::min(script.find_first_not_of(' ', at), script.size()) - at;
        if (run >= 2) {
            out += "  ";
            at += run;
        } else {
            out += script[at++];
        }
    }
    return out;
}

std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "  " : "") + items[i];
    return out;
}

bool isVariable(std::string_view item)
{
    return item == script::kUserVariable || item == script::kPasswordVariable;
}

// What a text item's keystrokes must be: each character of its inner text in its own braces.
std::string_view keystrokesFault(const script::Item &item)
{
    const std::string keys = script::keystrokes(item);
    switch (item.kind) {
    case script::ItemKind::Text: {
        // The inner text is the item without its first and last character, and the size test keeps
        // the subtraction from wrapping on shorter items. {ab} has 4 characters, so inner is 2 and
        // the keystrokes must be the 6 characters {a}{b}.
        const std::size_t inner = item.text.size() < 3 ? 0 : item.text.size() - 2;
        if (keys.size() != 3 * inner)
            return "a text item's keystrokes are not three per inner character";
        for (std::size_t i = 0; i < inner; ++i)
            if (keys[3 * i] != '{' || keys[3 * i + 1] != item.text[i + 1] || keys[3 * i + 2] != '}')
                return "a text item's keystrokes are not its braced characters";
        return {};
    }
    // An item no longer than the prefix has no character at that index, so its keystrokes are left
    // unchecked.
    case script::ItemKind::Alt:
        if (item.text.size() > script::kAltPrefix.size()
            && keys != std::string("%{") + item.text[script::kAltPrefix.size()] + "}")
            return "an Alt item does not hold Alt with its seventh character";
        return {};
    case script::ItemKind::Key:
        return keys == item.text ? std::string_view() : "a key item's keystrokes changed";
    default:
        return keys.empty() ? std::string_view() : "a command item types keystrokes";
    }
}

} // namespace

ScriptInput parseScriptInput(std::string_view data)
{
    ScriptInput input;
    // Both lengths are read before any byte is removed, and a missing length byte counts as 0, so
    // even empty data gives a valid input.
    const std::size_t userLength = data.size() > 0 ? static_cast<unsigned char>(data[0]) % 64 : 0;
    const std::size_t passLength = data.size() > 1 ? static_cast<unsigned char>(data[1]) % 64 : 0;
    data.remove_prefix(std::min<std::size_t>(2, data.size()));
    input.userId = std::string(data.substr(0, userLength));
    // substr gives only what is left, so the size really taken is removed, not the length asked
    // for. With a user length of 10 and 4 bytes left, the user ID gets those 4 and the password
    // and script are empty.
    data.remove_prefix(input.userId.size());
    input.password = std::string(data.substr(0, passLength));
    data.remove_prefix(input.password.size());
    input.script = std::string(data);
    return input;
}

std::string encodeScriptInput(const ScriptInput &input)
{
    std::string data;
    // Fields must be shorter than 64 characters to come back from parseScriptInput: a user ID of
    // 70 would be read as 70 % 64 = 6 characters, and the rest would move into the password and
    // script.
    data += char(input.userId.size());
    data += char(input.password.size());
    return data + input.userId + input.password + input.script;
}

std::string checkScript(std::string_view data)
{
    const ScriptInput in = parseScriptInput(data);
    const std::vector<std::string> cut = script::split(in.script);
    if (cut.empty())
        return "a script gave no item at all";
    for (const std::string &item : cut)
        if (item.find("  ") != std::string::npos || (!item.empty() && item.back() == ' ')
            || (!item.empty() && item.front() == ' '))
            return "an item holds a gap or an outer space";
    if (joined(cut) != normalizedGaps(in.script))
        return "the items joined again do not give the script back";

    // A script without fields: every item but the empty variables comes back, unchanged.
    std::vector<std::string> expected;
    std::copy_if(cut.begin(), cut.end(), std::back_inserter(expected),
        [](const std::string &item) { return !isVariable(item); });
    const std::vector<script::Item> bare = script::parse(in.script, "", "");
    // The sizes are compared first, so one index is valid in both lists below.
    if (bare.size() != expected.size())
        return "parsing without fields dropped or added items";
    for (std::size_t i = 0; i < bare.size(); ++i)
        if (bare[i].text != expected[i] || bare[i].kind != script::classify(expected[i]))
            return "parsing without fields changed an item or its kind";

    // What the fields hold never changes what an item is: the kinds are the same as with
    // fields that name nothing.
    const std::string user = in.userId.empty() ? "u" : in.userId;
    // An empty field would drop its variable from the items, as the parse without fields expects,
    // and the count could no longer match that of the parse with u and p.
    const std::string pass = in.password.empty() ? "p" : in.password;
    const std::vector<script::Item> items = script::parse(in.script, user, pass);
    const std::vector<script::Item> plain = script::parse(in.script, "u", "p");
    if (items.size() != plain.size())
        return "the fields' contents changed the number of items";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != plain[i].kind)
            return "the fields' contents changed an item's kind";
        if (const std::string_view fault = keystrokesFault(items[i]); !fault.empty())
            return std::string(fault);
    }
    if (script::substitute(in.script, "", "") != in.script)
        return "substituting empty fields changed the script";
    // The user ID may be empty here, so an empty search text has to leave the script alone too.
    if (ReplaceText(in.script, in.userId, in.userId, true) != in.script)
        return "replacing a text by itself changed the script";
    return {};
}

} // namespace kv::fuzz
