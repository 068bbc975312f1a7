/*
 * Lets a control explain itself instead of acting while its window is in help mode. A constant
 * table pairs window and control names with a message, and handlers call helpTest() first, which
 * checks the pointer, finds the row, shows the message, ends the mode and takes back a check box
 * click. The mode has no flag of its own: the window's cursor is the only state, set and read
 * through setHelpPointer() and isHelpPointer(). The lookup rests on object names, so renaming a
 * window or control without changing its row silently removes its help.
 */
#include "core/HelpTexts.h"

#include "core/platform/Platform.h"

#include <QAbstractButton>
#include <QCursor>
#include <QWidget>

#include <array>

namespace kv {

namespace {

// These two are compared with the window's objectName() and must match it letter for letter.
// FindForm() ignores case, but helpFor() does not.
constexpr const char *kMain = "Password_frm";
constexpr const char *kSettings = "Defaults_frm";
// Shorthand for the table rows; the lstChoices row alone asks for no icon.
constexpr auto kInfo = MsgIcon::Information;

// clang-format off
constexpr std::array kHelpTexts = {
    HelpText{kMain, "cmdSetup", HelpWhen::Always, "Help for Setup Button",
             "Opens Setup form for entering/changing passwords", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdExit", HelpWhen::Always, "Help for Exit Button",
             "Exits Keyvane", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdExit2", HelpWhen::Always, "Help for Close Button",
             "Closes setup screen and saves changes", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdDefaults", HelpWhen::Always, "Help for Defaults Button",
             "Settings for Default program behavior", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdAddToList", HelpWhen::Always, "Help for Add Button",
             "Adds your Entry/Changes to the List", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdAdvanced", HelpWhen::Always, "Help for Advanced Button",
             "Allows entering additional keystrokes\n"
             "to be sent to your program", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdAlphabetize", HelpWhen::Always, "Help for Alphabetize Button",
             "Alphabetizes all Items", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdDefault", HelpWhen::Always, "Help for Default Button",
             "Sets Default keystrokes for UserID and Password", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdDelete", HelpWhen::Always, "Help for Delete Button",
             "Deletes selected Item", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdUP", HelpWhen::Always, "Help for Up Arrow Button",
             "Moves selection Up one position", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdDown", HelpWhen::Always, "Help for Down Arrow Button",
             "Moves selection Down one position", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdEdit", HelpWhen::Always, "Help for Edit Button",
             "Edit selected Item", kInfo, HelpUndo::None},
    HelpText{kMain, "chkShowTips", HelpWhen::Always, "Help for show tips",
             "Displays the tips screen", kInfo, HelpUndo::ClearCheck},
    HelpText{kMain, "lblRandom", HelpWhen::Always, "Random Password Generator",
             "Double clicking will bring up a random password generator.", kInfo,
             HelpUndo::None},
    HelpText{kMain, "txtDescription", HelpWhen::Always, "Help for Description",
             "Add/Edit Description", kInfo, HelpUndo::None},
    HelpText{kMain, "lstDesc", HelpWhen::SetupMode, "Help for Password Box",
             "Double click selection to Edit", kInfo, HelpUndo::None},
    HelpText{kMain, "cmdOK", HelpWhen::Always, "Help for Send Button",
             "Sends UserID and/or Password to your program\n"
             "\n"
             "Place Cursor in your program where you want to send UserID/Password\n"
             "\n"
             "Press Ctrl ALT P to bring up Keyvane\n"
             "\n"
             "Make your selection then press Enter (or double click on selection)",
             kInfo, HelpUndo::None},
    HelpText{kMain, "lstDesc", HelpWhen::SendMode, "Help for Password Box",
             "Place Cursor in your program where you want to send UserID/Password.\n"
             "\n"
             "Press Ctrl ALT P to bring up Keyvane.\n"
             "(assuming you used  'P'  as your shortcut during installation)\n"
             "\n"
             "Make your selection then press Enter (or double click on selection)\n"
             "to send UserID and Password to your program.",
             kInfo, HelpUndo::None},
    HelpText{kMain, "txtUserID", HelpWhen::Always, "Help for UserID",
             "Add/Edit UserID to be sent to your Program\n"
             "\n"
             "If just UserID is filled in without a Password\n"
             "Just the UserID is sent to your Program.\n"
             "\n"
             "If both UserID and Password are filled in\n"
             "the UserID then TAB then Password will be sent to your program\n"
             "\n"
             "This behavior can be changed by selecting the Advanced button.",
             kInfo, HelpUndo::None},
    HelpText{kMain, "txtPass", HelpWhen::Always, "Help for Password",
             "Add/Edit Password to be sent to your Program\n"
             "\n"
             "If just Password is filled in without a UserID then\n"
             "Just the Password is sent to your Program.\n"
             "\n"
             "If both UserID and Password are filled in\n"
             "the UserID then TAB then Password will be sent to your program\n"
             "\n"
             "This behavior can be changed by selecting the Advanced button.\n"
             "\n"
             "Double clicking will bring up a random password generator.",
             kInfo, HelpUndo::None},
    HelpText{kMain, "txtCommands", HelpWhen::Always, "Help for the Keystrokes to be Sent",
             "Keystrokes to be sent.\n"
             "\n"
             "Each entry should be wrapped in { }\n"
             "\n"
             "The {@USER@} and {@PASSWORD@} are variables that\n"
             "get filled in from the UserID and Password above.\n"
             "(You may remove these if you wish other text to be sent)\n"
             "\n"
             "Anything besides the Default will send what you enter.\n"
             "\n"
             "( For more help on specific commands, use the ? on the\n"
             "commands list box at the bottom right. )",
             kInfo, HelpUndo::None},
    HelpText{kMain, "lstChoices", HelpWhen::Always, "Help for the Commands",
             "Commands and Text to be sent to your program.\n"
             "\n"
             "Double clicking an entry will add that Command to the Keystroke text box on the "
             "left.\n"
             "\n"
             "DEFAULT will set up the Keystrokes according to User ID & Password filled in "
             "above.\n"
             "\n"
             "PAUSE will add a 1 second wait between two Commands,\n"
             "(Some programs work best if a PAUSE is placed between each Command sent).\n"
             "\n"
             "@USER@  is a variable that will send the UserID from Above.\n"
             "\n"
             "@PASSWORD@  is a variable that will send the Password from Above.\n"
             "\n"
             "@PROGRAM@  allows you to open a Program or Web Page.\n"
             "\n"
             "@MSG_BOX@  is a Message Box that waits for user input before continuing,\n"
             "( Especially useful following a @PROGRAM@ command to allow a\n"
             "Program or Web Page to open. )\n"
             "\n"
             "@ALT: @  allows an ALT and Letter combination to be sent.\n"
             "Example: to open the File menu in most programs, you would use ALT F like this,\n"
             "@ALT:F@",
             MsgIcon::None, HelpUndo::None},

    HelpText{kSettings, "cmdClose", HelpWhen::Always, "Help for Close Button",
             "Closes settings screen.", kInfo, HelpUndo::None},
    HelpText{kSettings, "chkLargeDescription", HelpWhen::Always,
             "Help for large description area",
             "Shows a larger password description edit area.", kInfo, HelpUndo::ToggleCheck},
    HelpText{kSettings, "chkLargePassList", HelpWhen::Always,
             "Help for enable long password screen",
             "Keyvane displays 11 descriptions at startup.\n"
             "You may change this to display 25 at startup.", kInfo, HelpUndo::ToggleCheck},
    HelpText{kSettings, "chkPromtToSend", HelpWhen::Always, "Help for prompt to send..",
             "Enables or disables conformation to send passwords when you\n"
             "double click on them, or press enter to send them.", kInfo,
             HelpUndo::ToggleCheck},
    HelpText{kSettings, "chkNoPassword", HelpWhen::Always, "Help for Don't require a password",
             "Keyvane requires a password each time you open it.\n"
             "If you don't want to type in a password, check the\n"
             "'Don't require a password to open Keyvane'\n"
             "\n"
             "NOTE: Keyvane will not be secure if you don't\n"
             "require a password.", kInfo, HelpUndo::ToggleCheck},
    HelpText{kSettings, "cmdChangePass", HelpWhen::Always, "Help for Change Password",
             "Allows you to change the startup password for\n"
             "Keyvane.", kInfo, HelpUndo::None},
    HelpText{kSettings, "cmdImport", HelpWhen::Always, "Help for Import Passwords",
             "Opens up an import dialog box to allow you to\n"
             "import passwords from another Keyvane file.", kInfo, HelpUndo::None},
    HelpText{kSettings, "cmdLicenseAgree", HelpWhen::Always,
             "Help for License Agreement Button",
             "Displays the License Agreement form", kInfo, HelpUndo::None},
    HelpText{kSettings, "cmdPrint", HelpWhen::Always, "Help for Print Passwords",
             "Brings up a printer selection box to allow\n"
             "you to print your passwords.", kInfo, HelpUndo::None},
    HelpText{kSettings, "cmdSave", HelpWhen::Always, "Help for backup password file",
             "Opens up a save dialog box to allow you to\n"
             "backup your password file.", kInfo, HelpUndo::None},
    HelpText{kSettings, "Option1", HelpWhen::Always, "Help for Skins",
             "Allows you to choose a background for Keyvane", kInfo, HelpUndo::ReselectOption},
    HelpText{kSettings, "Option2", HelpWhen::Always, "Help for Text Color",
             "Choose a text color for the password description.", kInfo,
             HelpUndo::ReselectOption},
};
// clang-format on

} // namespace

// Scans the table from the top and returns the first row that fits, as a pointer into static data
// that stays valid for the whole run. For "Password_frm", "lstDesc" and SendMode, the SetupMode
// row comes first but fails the mode test, so the scan goes on to the SendMode row. The same call
// with the default Always finds neither and returns nullptr, so a handler for that list must pass
// its mode.
const HelpText *helpFor(QStringView window, QStringView control, HelpWhen when)
{
    for (const HelpText &help : kHelpTexts) {
        // Both names count because control names repeat between windows: Disclaimer_frm also has a
        // cmdClose, and it must not get the text written for the one in Defaults_frm.
        if (window != QLatin1String(help.window) || control != QLatin1String(help.control))
            continue;
        // The test is one-sided: Always in a row accepts whatever mode the caller names, while
        // Always from the caller does not accept a row made for one mode.
        if (help.when == HelpWhen::Always || help.when == when)
            return &help;
    }
    return nullptr;
}

bool isHelpPointer(const QWidget *window)
{
    // cursor() on a widget without a cursor of its own can report the parent's, so the attribute
    // test makes sure that the shape was set on this very widget.
    return window->testAttribute(Qt::WA_SetCursor)
        && window->cursor().shape() == Qt::WhatsThisCursor;
}

void setHelpPointer(QWidget *window, bool on)
{
    // The mode ends with unsetCursor() and not with an arrow cursor, so the window holds no cursor
    // of its own afterwards. Child controls without their own cursor show the window's, which is
    // how one call changes the pointer over them too.
    if (on)
        window->setCursor(Qt::WhatsThisCursor);
    else
        window->unsetCursor();
}

void showHelp(const HelpText &help)
{
    // The message box takes the text before the title, the reverse of their order in HelpText.
    // fromLatin1() reads one character per byte, so a non-ASCII character stored as UTF-8 in the
    // table would show as several wrong ones.
    platform().msgBox(
        QString::fromLatin1(help.text), MsgButtons::OK, help.icon, QString::fromLatin1(help.title));
}

// Example: cmdExit is clicked in help mode. onExitClicked() calls this first, the "Exits Keyvane"
// message appears, the pointer goes back to normal and true is returned, so exitProgram() is not
// run. The next click finds a normal pointer, gets false and exits as usual.
bool helpTest(QWidget *control, HelpWhen when)
{
    QWidget *window = control->window();
    // The usual case in normal work: without the help pointer the table is not searched and the
    // handler carries on.
    if (!isHelpPointer(window))
        return false;
    const HelpText *help = helpFor(window->objectName(), control->objectName(), when);
    // Returns before the pointer is touched, so the user can still click another control that has
    // a text.
    if (!help)
        return false;
    showHelp(*help);
    // This must come before the check box is set back. setChecked() runs toggled() handlers
    // directly, and one that calls helpTest() with the help pointer still on would show the
    // message a second time.
    setHelpPointer(window, false);
    // Labels, lists and text boxes give a null pointer here; their rows ask for no undo.
    if (auto *box = qobject_cast<QAbstractButton *>(control)) {
        // ClearCheck ends unchecked whatever the box was before. ToggleCheck inverts the present
        // state, so it is right only when called once, after the click has changed the box: an
        // unchecked chkNoPassword becomes checked by the click and is flipped back to unchecked
        // here. Called before the change, it would leave the box inverted.
        if (help->undo == HelpUndo::ClearCheck)
            box->setChecked(false);
        else if (help->undo == HelpUndo::ToggleCheck)
            box->setChecked(!box->isChecked());
    }
    // Also reached for ReselectOption, which neither branch above handles: the clicked option is
    // still selected at this point, and a caller that gets true has to restore the earlier choice.
    return true;
}

} // namespace kv
