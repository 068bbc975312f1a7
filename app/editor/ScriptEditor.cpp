#include "editor/ScriptEditor.h"

#include "editor/EditorText.h"

#include <algorithm>

namespace kv::editor::scripteditor
{

namespace
{

constexpr std::string_view kProgram = "@PROGRAM@";
constexpr std::string_view kMsgBox = "@MSG_BOX@";
// How far past the insertion point an existing message-box item is looked for.
constexpr std::size_t kMsgBoxReach = 20;

Message warning(std::string title, std::string text)
{
    return Message { std::move(title), std::move(text), Message::Icon::Exclamation,
        Message::Buttons::OK };
}

Caret clamped(std::size_t start, std::size_t length, std::size_t size)
{
    start = std::min(start, size);
    return { start, std::min(length, size - start) };
}

// The selection of a word of the inserted item, found from the p-th character of the new
// text on. When the left part lost so many blanks that the search starts past the inserted
// item, the inserted item's own word is taken.
Caret selectWord(const std::string &text, std::size_t p, std::string_view word, std::size_t offset,
    std::size_t length, std::size_t insertedAt)
{
    const std::size_t found = text.find(word, p - 1);
    const std::size_t start = found == std::string::npos ? insertedAt + 1 : found;
    return clamped(start + offset, length, text.size());
}

} // namespace

InsertResult insertCommand(
    EntryForm &form, Caret &caret, std::string_view command, MessageHost &host)
{
    InsertResult result;
    if (!form.userId.empty() || !form.password.empty())
        form.scriptLocked = false;
    if (form.scriptLocked) {
        host.show(warning("Nothing to Edit",
            "You need to Select an item from the List above to edit\r\n"
            "or type in a description before you can add any of\r\n"
            "these Keystrokes."));
        return result;
    }
    if (form.script.empty()) {
        applyDefaultScript(form);
        if (!form.script.empty())
            caret = { form.script.size(), 0 };
    }
    const bool program = command == kProgram;
    if (program) {
        if (text::containsInCapitals(form.script, kProgram)) {
            host.show(warning("@PROGRAM@ already used!",
                "You already have a @PROGRAM@ variable.\r\n"
                "Only one is allowed."));
            return result;
        }
        result.showProgramButton = true;
        result.openProgramForm = true;
    }

    const std::string &t = form.script;
    const std::size_t p = std::min(caret.start, t.size());
    const std::size_t n = command.size();
    const std::string braced = "{" + std::string(command) + "}";
    // A program item brings its message-box item unless one already follows the caret.
    const auto withMsgBox = [&](std::size_t from) {
        return program && t.substr(from, kMsgBoxReach).find(kMsgBox) == std::string::npos;
    };
    const std::string item = withMsgBox(p == 0 ? 0 : p - 1) ? braced + "  {@MSG_BOX@}" : braced;

    std::string next;
    std::size_t insertedAt = 0; // where the opening brace lands
    if (p == 0) {
        next = std::string(text::trimBlanks(item + "  " + t));
    } else {
        const std::string_view left = text::trimBlanks(std::string_view(t).substr(0, p));
        insertedAt = left.size() + 2;
        next = std::string(left) + "  " + item + "  "
            + std::string(text::trimBlanks(std::string_view(t).substr(p)));
    }
    form.script = next;

    if (command == "Text")
        caret = p == 0 ? clamped(1, 4, next.size()) : selectWord(next, p, "Text", 0, 4, insertedAt);
    else if (command == "@ALT: @")
        caret = p == 0 ? clamped(6, 1, next.size())
                       : selectWord(next, p, "@ALT: @", 5, 1, insertedAt);
    else if (program)
        caret = clamped(p == 0 ? 26 : p + 26, 0, next.size());
    else
        caret = clamped(p == 0 ? n + 2 : p + n + 4, 0, next.size());
    result.inserted = true;
    return result;
}

bool enterScriptView(EntryForm &form)
{
    bool showProgram = text::containsInCapitals(form.script, kProgram);
    if (form.state == FormState::Add && !form.description.empty()) {
        applyDefaultScript(form); // which hides the program button again
        form.scriptLocked = false;
        showProgram = false;
    }
    return showProgram;
}

bool mayEditProgram(const EntryForm &form, MessageHost &host)
{
    if (text::containsInCapitals(form.script, kProgram))
        return true;
    host.show(warning("Can't find @PROGRAM@",
        "You must have a @PROGRAM@ variable in your commands.\r\n\r\n"
        "Make sure you have one and that it's formatted like this:\r\n"
        "{@PROGRAM@}"));
    return false;
}

} // namespace kv::editor::scripteditor
