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

// A save that failed: the saver's own words (path and reason), then what happens now.
inline Box saveFailed(const QString &pathAndReason)
{
    return { pathAndReason
            + QStringLiteral("\n\nYour passwords were not saved. Keyvane stays open with your "
                             "changes; free some space or correct the folder's permissions, "
                             "then try again."),
        kProgramTitle, MsgIcon::Critical };
}

} // namespace kv::test::msg
