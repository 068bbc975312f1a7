#pragma once

#include "editor/EditorMessage.h"

#include <optional>
#include <string>
#include <string_view>

namespace kv::editor
{

// The boxes of the entry form, also used to say where the focus goes.
enum class FormBox { Description, UserId, Password, Script, AddButton };

// Add state appends a new entry; change state (entered by Edit) replaces the edited one.
enum class FormState { Add, Change };

// What the entry form holds, as code-page bytes. The window copies its boxes in before a rule
// runs and copies them back afterwards.
struct EntryForm {
    std::string description;
    std::string userId;
    std::string password;
    std::string script; // the keystroke script box
    bool scriptLocked = true;
    std::string targetPath; // program path or web address of the entry being edited
    char targetKind = 'P'; // 'P' program, 'W' web page
    FormState state = FormState::Add;

    // True while any of the description, user ID and password boxes holds text.
    bool hasText() const;
    bool operator==(const EntryForm &) const = default;
};

// Removes one line break (CR LF, or a lone LF as the toolkit's boxes give it) from the end
// of the description.
void RemoveCarriage(EntryForm &form);

// True when the script differs (ignoring case) from the default script for the boxes that are
// filled; false when neither user ID nor password is filled.
bool isAdvanced(const EntryForm &form);

// Sets the script box to the default script for the current user ID and password. The window
// also hides its "Edit  @PROGRAM@" button; the target is kept.
void applyDefaultScript(EntryForm &form);

// Every closing brace followed by an opening brace, by one blank and an opening brace, or by
// two or more blanks ends up followed by exactly two blanks.
std::string applySpacingRule(std::string_view script);

// The data part of the form reset: empty boxes, script locked, no target, kind "P", add
// state. The window does the rest (enables its buttons, focus, closes the generator).
void resetForm(EntryForm &form);

// Text typed into a box (UTF-8, as the window has it) as code-page bytes. A character the
// code page cannot hold refuses the text with a message naming the box; nothing is ever
// stored with a replacement character in its place.
struct BoxText {
    std::optional<std::string> bytes;
    std::optional<Message> refusal;
};
BoxText encodeBoxText(std::string_view utf8, FormBox box);

// Keys in the description, user ID and password boxes, seen as they go down.
enum class BoxKey {
    Enter,
    Passive, // Backspace, Shift, Alt and the arrow keys
    F1,
    Escape, // Esc or Pause
    Other,
};

struct BoxKeyEffect {
    bool swallow = false; // the key must not reach the box
    bool runAddAction = false; // run the Add/OK action, then call afterBoxKey
    bool openGenerator = false; // open the password generator (see generatorRefusal)
    // Whether setup mode may be closed: false while an entry is half typed.
    std::optional<bool> closeEnabled;
};

BoxKeyEffect boxKeyDown(EntryForm &form, FormBox box, BoxKey key);
// Runs once the key's own effect (an Add/OK action included) is over: in the user ID and
// password boxes the default script follows the typing while the script box is empty.
void afterBoxKey(EntryForm &form, FormBox box);

// The generator opens only once a description is typed; otherwise this message is shown and
// the focus goes to the description box.
std::optional<Message> generatorRefusal(const EntryForm &form);

} // namespace kv::editor
