/*
 * Moves, sorts and deletes entry lines and loads one of them into the entry form, working purely
 * on the structures passed in. Operations on a single entry get it through one bounds-checked
 * helper, and the four moves share one remove-and-insert step. Sorting and deleting go ahead only
 * on a Yes from the host, and both leave nothing selected.
 */
#include "editor/ListOperations.h"

#include "editor/EditorText.h"
#include "store/EntryLine.h"

#include <algorithm>

namespace kv::editor::list
{

namespace
{

// An index past the end counts as no selection, so callers may use the result to index lines
// without a further check.
std::optional<std::size_t> selection(const EntryList &list)
{
    if (list.selected && *list.selected < list.lines.size())
        return list.selected;
    return std::nullopt;
}

void selectAFile(MessageHost &host, const char *text)
{
    host.show(Message { "Select a File", text, Message::Icon::Information, Message::Buttons::OK });
}

// Moves the entry at from to position to, keeping the others in order, and selects it.
void moveSelected(EntryList &list, std::size_t from, std::size_t to)
{
    std::string line = std::move(list.lines[from]);
    list.lines.erase(list.lines.begin() + std::ptrdiff_t(from));
    // The target index applies to the list after the removal. With A, B, C, moving 0 to 2 first
    // leaves B, C, and inserting at 2 appends, giving B, C, A.
    list.lines.insert(list.lines.begin() + std::ptrdiff_t(to), std::move(line));
    list.selected = to;
}

} // namespace

void moveUp(EntryList &list, MessageHost &host)
{
    const auto at = selection(list);
    if (!at) {
        selectAFile(host, "You must select an item to move.");
        return;
    }
    // The test also keeps the unsigned index from wrapping below zero.
    if (*at > 0)
        moveSelected(list, *at, *at - 1);
}

void moveDown(EntryList &list, MessageHost &host)
{
    const auto at = selection(list);
    if (!at) {
        selectAFile(host, "You must select an item to move.");
        return;
    }
    if (*at + 1 < list.lines.size())
        moveSelected(list, *at, *at + 1);
}

void moveToTop(EntryList &list)
{
    if (const auto at = selection(list))
        moveSelected(list, *at, 0);
}

void moveToBottom(EntryList &list)
{
    // The last index is taken before the removal, when it equals the length of the shortened list,
    // so the entry is appended.
    if (const auto at = selection(list))
        moveSelected(list, *at, list.lines.size() - 1);
}

void alphabetize(EntryList &list, MessageHost &host)
{
    const Answer answer
        = host.show(Message { "Alphabetize?", "Do you want to Alphabetize all entries?",
            Message::Icon::Question, Message::Buttons::YesNo });
    if (answer != Answer::Yes)
        return;
    std::stable_sort(list.lines.begin(), list.lines.end(),
        [](const std::string &a, const std::string &b) { return text::lessIgnoringCase(a, b); });
    // After sorting, the old index may name a different entry, so it is dropped.
    list.selected.reset();
}

// Text in the form is tested before the selection, so when both stand in the way only the first
// message appears.
void deleteSelected(EntryList &list, const EntryForm &form, MessageHost &host)
{
    if (form.hasText()) {
        host.show(Message { "Can't Delete Now",
            "You can't Delete the selected item from the list\r\n"
            "when a Password Description is being entered or edited",
            Message::Icon::Exclamation, Message::Buttons::OK });
        return;
    }
    const auto at = selection(list);
    if (!at) {
        selectAFile(host, "You must select an item to Delete.");
        return;
    }
    // Characters 3 to 27 of the line: the start of the description, padded by the line's
    // blanks, which are trimmed away.
    const std::string &line = list.lines[*at];
    // substr throws when the start lies beyond the end, hence the min: a one-character line starts
    // at 1 and shows nothing. The result is a view into the line and must be used before the
    // erase.
    const std::string_view shown = text::trimBlanks(
        std::string_view(line).substr(std::min<std::size_t>(2, line.size()), 25));
    // The closing true makes the second button, No, the default.
    const Answer answer = host.show(Message { "Delete Entry?",
        "Do you want to Delete this entry:\r\n\r\n" + std::string(shown) + " ...",
        Message::Icon::Question, Message::Buttons::YesNo, true });
    if (answer != Answer::Yes)
        return;
    list.lines.erase(list.lines.begin() + std::ptrdiff_t(*at));
    list.selected.reset();
}

// An early return leaves the form untouched and every flag false, which the window reads as
// nothing loaded.
EditResult editSelected(const EntryList &list, EntryForm &form)
{
    EditResult result;
    const auto at = selection(list);
    if (!form.description.empty() || !at)
        return result;

    const Entry entry = entryline::decode(list.lines[*at]);
    form.scriptLocked = false;
    form.state = FormState::Change;
    form.description = entry.description;
    form.userId = entry.userId;
    form.password = entry.password;
    form.script = entry.keystrokes;
    // A line without a target leaves the form's target holders as they are.
    if (!entry.targetPath.empty()) {
        form.targetPath = entry.targetPath;
        form.targetKind = entry.targetKind;
    }
    result.loaded = true;
    // Both flags are worked out from the form, so they must follow the loading of its fields.
    result.openScriptView = isAdvanced(form);
    result.showProgramButton = text::containsInCapitals(form.script, "@PROGRAM@");
    return result;
}

} // namespace kv::editor::list
