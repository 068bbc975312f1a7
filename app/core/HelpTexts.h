#pragma once

#include "core/platform/Dialogs.h"

#include <QStringView>

class QWidget;

namespace kv {

// When a help text applies: most controls have one text, the entry list has one per mode.
enum class HelpWhen { Always, SendMode, SetupMode };

// What a help click takes back after its message, for controls whose value the click changed.
enum class HelpUndo {
    None,
    ClearCheck, // the check box goes back to unchecked
    ToggleCheck, // the check box goes back to its value before the click
    ReselectOption, // the window re-selects the option chosen before (it alone remembers it)
};

// One help message: the explanation a control gives instead of acting while its window is in
// help mode. Texts are plain ASCII; lines are separated by '\n'.
struct HelpText {
    const char *window; // object name of the window ("Password_frm", "Defaults_frm")
    const char *control; // object name of the control
    HelpWhen when;
    const char *title;
    const char *text;
    MsgIcon icon;
    HelpUndo undo;
};

// The help text of a control, or nullptr when it has none. A row made for one mode only matches
// a caller that names that mode; a row for any mode matches every caller.
const HelpText *helpFor(QStringView window, QStringView control, HelpWhen when = HelpWhen::Always);

// A window's help mode is nothing but its mouse pointer: the arrow with a question mark.
bool isHelpPointer(const QWidget *window);
void setHelpPointer(QWidget *window, bool on);

// Shows the help message: its text, title and icon with an OK button.
void showHelp(const HelpText &help);

// The help test a handler begins with. When the control's window is in help mode and the control
// has a help text: shows it, sets the pointer back to normal, takes back a check box click
// (ClearCheck, ToggleCheck; ReselectOption is left to the window) and returns true, and the
// handler does nothing else. The check box is set back through setChecked(): that raises its
// toggled() signal (not clicked()), with the pointer already normal, so a window whose box must
// act on the restored value connects that action to toggled(). Otherwise returns false and changes
// nothing: a control without a help text acts normally and leaves the window in help mode.
bool helpTest(QWidget *control, HelpWhen when = HelpWhen::Always);

} // namespace kv
