#pragma once

#include "editor/EditorMessage.h"
#include "editor/EntryForm.h"
#include "editor/EntryList.h"

namespace kv::editor
{

// What the Add/OK action needs from its window beyond message boxes.
class AddActionHost : public MessageHost
{
public:
    // Proves that the program folder is writable: creates a file of a fresh, unique name there
    // exclusively (never touching an existing file), writes a line to it and deletes it.
    // True when that worked.
    virtual bool probeWrite() = 0;
};

enum class AddOutcome {
    Stored, // the entry went into the list; the form was reset
    Stopped, // a check stopped the action; the form keeps its contents
    Discarded, // the user discarded the entry, or the folder is not writable; the form was reset
};

struct AddResult {
    AddOutcome outcome = AddOutcome::Stopped;
    FormBox focus = FormBox::Description; // where the window puts the focus

    bool operator==(const AddResult &) const = default;
};

// The Add/OK action outside help mode (the window handles help mode and converts its boxes
// with encodeBoxText first). Runs every check in order, showing its message through the host;
// on success builds the entry line and appends it (add state) or replaces the selected entry
// (change state). The form is updated in place (trimmed description, default script, spacing)
// and reset when the action ends in Stored or Discarded; the window then does its own part of
// the reset (buttons, Backspace to the description box, closing the generator).
AddResult addToList(EntryForm &form, EntryList &list, AddActionHost &host);

} // namespace kv::editor
