#pragma once

#include "editor/EntryForm.h"

class QWidget;

namespace kv
{
class Password_frm;
}

// The window side of the entry form's states and views: which controls a state disables, what
// the two views of setup mode show, and where a box's focus goes.
namespace kv::editor::view
{

// Change state is told by the caption of the Add/OK button ("O&K"); add state by "&Add To List".
bool isChangeState(const Password_frm &w);
// Caption and colour of the Add/OK button for a state.
void showState(Password_frm &w, FormState state);
// Change state: the list, its buttons, "E&xit", "&Close" and "&Settings && Defaults" are
// disabled until the form reset; the focus goes to the Add/OK button.
void enterChangeState(Password_frm &w);
// The window's part of the form reset (the boxes and holders are reset by the rules): every
// control change state disabled is enabled again, the Add/OK button shows add state, the
// "Edit  @PROGRAM@" button hides, the generator closes and the focus is in the description box.
void resetWindow(Password_frm &w);

// "&Close" and "&Settings && Defaults" are disabled while an entry is half typed.
void setCloseEnabled(Password_frm &w, bool enabled);

// The script view is told by the caption of the Advanced button.
bool isScriptView(const Password_frm &w);
// The taller window with the script box, the command list and the script buttons; the
// "Edit  @PROGRAM@" button only when asked.
void showScriptView(Password_frm &w, bool programButton);
// Back to the plain view; the window keeps its place.
void showPlainView(Password_frm &w);

QWidget *boxWidget(Password_frm &w, FormBox box);
void focusBox(Password_frm &w, FormBox box);

// Closes the password generator when it is open.
void closeGenerator();

} // namespace kv::editor::view
