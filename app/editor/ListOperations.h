#pragma once

#include "editor/EditorMessage.h"
#include "editor/EntryForm.h"
#include "editor/EntryList.h"

// Setup-mode operations on the entry list. The window handles help mode before calling them;
// each operation shows its own messages through the host and leaves the list and its
// selection as the window must show them.
namespace kv::editor::list
{

// Swap the selected entry with its upper (lower) neighbour; it stays selected. At the top
// (bottom) nothing moves and nothing is said.
void moveUp(EntryList &list, MessageHost &host);
void moveDown(EntryList &list, MessageHost &host);
// Move the selected entry to the first (last) place and select it there. Nothing happens
// without a selection.
void moveToTop(EntryList &list);
void moveToBottom(EntryList &list);

// Asks, then sorts the whole entry lines ignoring case (so by description); no entry is
// selected afterwards. A sort keeps entries that compare equal in their order.
void alphabetize(EntryList &list, MessageHost &host);

// Deletes the selected entry after asking. Refused while the entry form holds text.
void deleteSelected(EntryList &list, const EntryForm &form, MessageHost &host);

struct EditResult {
    bool loaded = false; // change state entered; focus to the Add/OK button
    bool openScriptView = false; // the script is not the default one
    bool showProgramButton = false; // the script holds "@PROGRAM@"
    bool operator==(const EditResult &) const = default;
};

// Edit: loads the selected entry into the form and enters change state. Does nothing (the
// focus goes to the description box) while the form holds a description or nothing is
// selected; the window tests the description before help mode.
EditResult editSelected(const EntryList &list, EntryForm &form);

} // namespace kv::editor::list
