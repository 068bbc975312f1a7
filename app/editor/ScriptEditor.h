#pragma once

#include "editor/EditorMessage.h"
#include "editor/EntryForm.h"

#include <array>
#include <cstddef>
#include <string_view>

// The keystroke script editor: the command list and what inserting one of its items does to
// the script box.
namespace kv::editor::scripteditor
{

// The command list, in its order.
inline constexpr std::array<std::string_view, 19> kCommands { "ENTER", "PAUSE", "TAB", "Text",
    "@USER@", "@PASSWORD@", "@PROGRAM@", "@MSG_BOX@", "@ALT: @", "UP", "DOWN", "LEFT", "RIGHT",
    "BKSP", "ESC", "HOME", "END", "PGDN", "PGUP" };

// Caret and selection of the script box, counted in characters before them.
struct Caret {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const Caret &) const = default;
};

struct InsertResult {
    bool inserted = false;
    bool showProgramButton = false; // show "Edit  @PROGRAM@"
    bool openProgramForm = false; // then open the program chooser, modal
    bool operator==(const InsertResult &) const = default;
};

// Inserts the command at the caret (a double-click or Space in the command list), with two
// blanks on each side, and places the caret or selection. Refuses with "Nothing to Edit"
// while the script box is locked and no user ID or password is filled in, and with
// "@PROGRAM@ already used!" for a second program command. Focus goes to the script box.
InsertResult insertCommand(
    EntryForm &form, Caret &caret, std::string_view command, MessageHost &host);

// Switching to the script view. In add state with a description typed, the script box gets
// the default script (replacing what it held) and is unlocked. Returns whether the
// "Edit  @PROGRAM@" button shows; the caret goes after the script's last character.
bool enterScriptView(EntryForm &form);

// The "Edit  @PROGRAM@" button: true when the program chooser may open; otherwise it says
// "Can't find @PROGRAM@".
bool mayEditProgram(const EntryForm &form, MessageHost &host);

} // namespace kv::editor::scripteditor
