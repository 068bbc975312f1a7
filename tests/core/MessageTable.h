#pragma once

// The boxes of the main window's start-up, modes, help and exit, as the user must see them,
// beside those of the startup password dialogues (one table for both rooms' tests).
#include "password/PasswordMessages.h"

namespace kv::test::msg
{

// "&Setup" on an empty list.
inline const Box kTip { QStringLiteral("For Tips on how to use Keyvane,\nClick on  'Show Tips "
                                       "Screen'  checkbox at the right"),
    QStringLiteral("Tip"), MsgIcon::Information };

// "&Close" refused.
inline const Box kSettingsStillOpen { QStringLiteral("Please close the Settings and Defaults form "
                                                     "first."),
    QStringLiteral("Settings and Defaults still open.."), MsgIcon::Exclamation };
inline const Box kIncompleteEntry { QStringLiteral("You have started a Description, UserID and "
                                                   "Password but\nhaven't added it to the list"),
    QStringLiteral("Incomplete Entry"), MsgIcon::Exclamation };

// "&Close" after a start without a selected entry.
inline const Box kReadCarefully {
    QStringLiteral("**********   IMPORTANT   **********\n"
                   "\n"
                   "Always open Keyvane by pressing:  Ctrl Alt P\n"
                   "and NOT from the Start menu or desktop icon. (assuming you chose P as the "
                   "shortcut)\n"
                   "\n"
                   "Place your cursor in the program or web page where you want to send your "
                   "password to\n"
                   "Press:   Ctrl Alt P   (assuming you chose P as the shortcut)\n"
                   "Select the password you want and press:  'Send'\n"
                   "\n"
                   "If you start Keyvane from the Start menu,\n"
                   "the focus will not be on your program or web page and\n"
                   "Keyvane will not function correctly."),
    QStringLiteral("Read Carefully Please"), MsgIcon::Information
};

// Help mode of the main window.
inline const Box kHelpExit { QStringLiteral("Exits Keyvane"),
    QStringLiteral("Help for Exit Button"), MsgIcon::Information };
inline const Box kHelpSetup { QStringLiteral("Opens Setup form for entering/changing passwords"),
    QStringLiteral("Help for Setup Button"), MsgIcon::Information };
inline const Box kHelpClose { QStringLiteral("Closes setup screen and saves changes"),
    QStringLiteral("Help for Close Button"), MsgIcon::Information };
inline const Box kHelpDefaults { QStringLiteral("Settings for Default program behavior"),
    QStringLiteral("Help for Defaults Button"), MsgIcon::Information };
inline const Box kHelpShowTips { QStringLiteral("Displays the tips screen"),
    QStringLiteral("Help for show tips"), MsgIcon::Information };

// A save that failed: the saver's own words (path and reason), what became of the file, then
// the way on, No the default.
inline Box saveFailed(const QString &pathAndReason, bool leavingSetup,
                      const QString &oldFile = QStringLiteral("The file on the disk was not "
                                                              "changed."))
{
    QString text = QStringLiteral("Keyvane could not save your passwords.\n\n") + pathAndReason
        + QStringLiteral("\n\n") + oldFile + QStringLiteral("\n");
    text += leavingSetup
        ? QStringLiteral("Leave setup mode without saving?\n\n"
                         "Yes: your changes stay in Keyvane while it runs, and it tries to save "
                         "them again when it closes.\n"
                         "No: stay in setup mode, put the problem right and press Close again.")
        : QStringLiteral("Close Keyvane without saving your changes?\n\n"
                         "Yes: close now; the changes made since Keyvane started are lost.\n"
                         "No: Keyvane stays open with your changes, so you can put the problem "
                         "right (free some space, correct the permissions, move what is in the "
                         "way) and try again.");
    return { text, QStringLiteral("Passwords Not Saved"), MsgIcon::Critical, MsgButtons::YesNo,
        true };
}

// The password file is no longer the one loaded: a copy beside it, replace it, or go back.
inline Box fileChanged(const QString &path, const QString &copy)
{
    return { QStringLiteral("The password file\n") + path
            + QStringLiteral("\nis no longer the file Keyvane read when it started: another "
                             "Keyvane or another program has saved, replaced or removed it "
                             "since. Saving over it would lose what it holds now.\n\n"
                             "Yes: save your passwords beside it, as\n")
            + copy
            + QStringLiteral("\n(nothing is lost; you can bring the entries of both files "
                             "together later with Import)\n"
                             "No: replace it with your passwords\n"
                             "Cancel: go back without saving"),
        QStringLiteral("Password File Changed"), MsgIcon::Exclamation, MsgButtons::YesNoCancel };
}

} // namespace kv::test::msg
