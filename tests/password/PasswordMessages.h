/*
 * Builds the expected wording of message boxes and input prompts as plain values, which the
 * password tests put into their scripted dialogues and compare with what was shown. Fixed texts
 * are constants; texts that carry a path, a question, a reason or a count come from small
 * functions that place the value in the sentence. The wording is written out here independently,
 * so new wording in the program has to be entered here as well.
 */
#pragma once

#include "core/platform/Dialogs.h"

#include <QString>

// The texts, titles, icons and buttons of the boxes the startup password dialogues show, as the
// user must see them.
namespace kv::test::msg
{

// The boxes below fill the members by position, so the order text, title, icon, buttons,
// secondIsDefault must stay. Members left out at the end take the defaults given here: a box that
// stops after its icon has a lone OK button.
struct Box {
    QString text;
    QString title;
    // The default is what kRecoveryExplained gets, as it gives just a text and a title.
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    // corruptFile is the one box here that sets this; the other Yes/No boxes keep the default.
    bool secondIsDefault = false;
};

// A request answered by typed text, hence without icon or buttons. In the scripted dialogues an
// empty QString as the reply stands for a cancelled prompt as well as for nothing typed.
struct Prompt {
    QString text;
    QString title;
};

// Must stay above kRecoveryExplained, which copies it during static initialisation: the inline
// variables here are initialised in the order they are written.
inline const QString kProgramTitle = QStringLiteral("Keyvane");

// Startup password window.
inline const Box kSupplyPassword { QStringLiteral("You must supply a Password"),
    QStringLiteral("Password?"), MsgIcon::Information };
// Shares title and icon with kOldAnswerWrong, but has no buttons to choose from, as it does not
// ask about another try.
inline const Box kIncorrectAnswer { QStringLiteral("Incorrect Answer"), QStringLiteral("Password?"),
    MsgIcon::Exclamation };
// The password is appended unchanged after an empty line, so its spaces and letter case are part
// of the expected text.
inline Box passwordRecovered(const QString &password)
{
    return { QStringLiteral("Your Password is:\n\n") + password,
        QStringLiteral("Password Recovery"), MsgIcon::Information };
}
// Has the same text as oldAnswerPrompt; just the title tells the two apart, so a change to the
// sentence belongs in both.
inline Prompt recoveryPrompt(const QString &question)
{
    return { QStringLiteral("Enter the answer to the following Question:\n\n") + question,
        kProgramTitle };
}

// Unlock cycle.
inline const Box kIncorrectPassword { QStringLiteral(
                                          "Incorrect Password: Do you want to try again?"),
    QStringLiteral("Incorrect Password"), MsgIcon::Critical, MsgButtons::YesNo };
// Expected for a damaged file of the protected format too. After Yes the file is not erased but
// renamed, and damagedFileKept or damagedFileKeptProtected names the copy.
inline Box corruptFile(const QString &path)
{
    return { QStringLiteral("The Password file located at ") + path
            + QStringLiteral("\nis corrupt.\n\nDo you want to Delete this Password file and "
                             "make a new one now?"),
        QStringLiteral("Corrupt File"), MsgIcon::Critical, MsgButtons::YesNo, true };
}

// The variant that advises about a wrong password. It fits the old format, where a wrong password
// can look like damage; damagedFileKeptProtected leaves the advice out.
inline Box damagedFileKept(const QString &keptAs)
{
    return { QStringLiteral("The damaged Password file was kept as\n") + keptAs
            + QStringLiteral("\n\nIf it was only opened with a wrong password, rename it back to "
                             "Pw.kvn and start Keyvane with the right password: it opens again."),
        QStringLiteral("Corrupt File"), MsgIcon::Information };
}

// A password file that exists but cannot be read through.
inline Box unreadableFile(const QString &path, const QString &reason)
{
    // The reason stands on a line of its own with no punctuation added, so it appears exactly as
    // passed in.
    return { QStringLiteral("The Password file located at ") + path
            + QStringLiteral("\ncannot be read:\n") + reason
            + QStringLiteral("\n\nKeyvane will close now."),
        QStringLiteral("Password File"), MsgIcon::Critical };
}

// A protected file refused after the right password: nothing is loaded.
inline Box headerChanged(const QString &path)
{
    return { QStringLiteral("The Password file located at ") + path
            + QStringLiteral("\nwas changed outside Keyvane: the part of it that is kept readable "
                             "(the recovery question, the settings and how its keys are made) is "
                             "not the one Keyvane saved.\n\nNothing was loaded from it, and it "
                             "was left as it is. To go on, put back a copy that Keyvane saved, "
                             "such as a backup, or move this file away to start a new list.\n\n"
                             "Keyvane will close now."),
        QStringLiteral("Password File Changed"), MsgIcon::Critical };
}
inline Box parametersRefused(const QString &path, const QString &reason)
{
    // The reason is set into the middle of a sentence and a full stop follows it, so it must be
    // passed without one of its own.
    return { QStringLiteral("The Password file located at ") + path
            + QStringLiteral("\nasks for a key derivation that Keyvane refuses: ") + reason
            + QStringLiteral(".\n\nNothing was loaded from it, and it was left as it is.\n\n"
                             "Keyvane will close now."),
        QStringLiteral("Password File"), MsgIcon::Critical };
}
// The settings say no password is needed, but the file does not open without one.
inline const Box kNeedsPasswordAfterAll { QStringLiteral(
        "The Password file does not open without a password, although its settings say that it "
        "needs none.\n\nType its password to open it."),
    QStringLiteral("Incorrect Password"), MsgIcon::Exclamation };
// For a protected file the body's check fails whatever the password, so advice to rename the file
// back and try another password would mislead.
inline Box damagedFileKeptProtected(const QString &keptAs)
{
    return { QStringLiteral("The damaged Password file was kept as\n") + keptAs,
        QStringLiteral("Corrupt File"), MsgIcon::Information };
}
// Shown when recovery is asked of a protected file that was saved without an answer; no prompt
// follows it. kConvertedWithoutRecovery is its counterpart at the end of a conversion.
inline const Box kNoRecoverySlot { QStringLiteral(
        "This Password file has no recovery question: \"I Forgot My Password\" will not work "
        "until a new question is set through \"Change Password\" in the settings, once the file "
        "is open."),
    QStringLiteral("Password Recovery"), MsgIcon::Exclamation };

// A file of an earlier build, converted after its unlock.
inline Box conversionTold(bool answerNeeded)
{
    // The last paragraph depends on answerNeeded. It is false when the old file stores no question
    // or opens without a password, since no answer is asked for then; in both cases the text ends
    // after "after that."
    return { QStringLiteral("Your Password file was written by an earlier version of Keyvane. "
                            "Keyvane now protects it with stronger encryption: it is saved that "
                            "way when Keyvane closes or sends an entry, and earlier versions of "
                            "Keyvane cannot open it after that.")
            + (answerNeeded ? QStringLiteral("\n\nYour recovery answer is needed once more, so "
                                             "that \"I Forgot My Password\" goes on working.")
                            : QString()),
        QStringLiteral("Password File Protection"), MsgIcon::Information };
}
inline Prompt oldAnswerPrompt(const QString &question)
{
    return { QStringLiteral("Enter the answer to the following Question:\n\n") + question,
        QStringLiteral("Password Recovery") };
}
// Yes brings oldAnswerPrompt back. No ends the asking, and the conversion goes on to
// kConvertedWithoutRecovery.
inline const Box kOldAnswerWrong { QStringLiteral("Incorrect Answer\n\nDo you want to try again?"),
    QStringLiteral("Password?"), MsgIcon::Exclamation, MsgButtons::YesNo };
// The list is loaded all the same when this shows. The promise that nothing is written holds
// because the run then has no new keys and no save flag set, which noiseIsNotConverted checks.
inline const Box kNotConverted { QStringLiteral(
        "Your Password file was written by an earlier version of Keyvane, and its entries do not "
        "read as entries with the password you typed, so it was not converted.\n\nIf the list "
        "looks wrong, choose \"Exit\" without going to \"Setup\" (nothing is written then) and "
        "start Keyvane again with your exact password."),
    QStringLiteral("Password File Protection"), MsgIcon::Exclamation };
// Expected after a refused or cancelled answer and when no question was stored, but not for a file
// kept without a password, which has nothing to recover.
inline const Box kConvertedWithoutRecovery { QStringLiteral(
        "Your Password file is saved without a recovery question: \"I Forgot My Password\" will "
        "not work until you set a new question through \"Change Password\" in the settings."),
    QStringLiteral("Password Recovery"), MsgIcon::Exclamation };

// First-time setup.
inline const Prompt kEnterPassword {
    QStringLiteral("Enter the Password you will use to run Keyvane\n\nThe password IS case "
                   "sensitive!"),
    QStringLiteral("First Time Setup - Enter Password")
};
// Comes between the password and the question, and shows a second time when the user leaves the
// question empty and then declines to cancel.
inline const Box kRecoveryExplained {
    QStringLiteral("Password Recovery\n\nWe will now set up a question and answer that can be\n"
                   "used to recover your Keyvane password if you\never forget it."),
    kProgramTitle
};
inline const Prompt kEnterQuestion {
    QStringLiteral("Enter a question that only YOU know the answer to.\n\n( This question should "
                   "have nothing to do with the password you entered in the previous step. )\n\n"
                   "The answer will be your way of recovering your Keyvane password.\n\n"
                   "Examples:\n   What was the name of my best friend's dog?\n   What was my "
                   "nickname for Aunt Greta?\n\nEnter just the question here - not the answer:"),
    QStringLiteral("Password Recovery")
};
inline const Prompt kEnterAnswer {
    QStringLiteral("Enter the ANSWER to your question in the previous step.\n\nThe answer WILL "
                   "be case sensitive!"),
    QStringLiteral("Answer to Question")
};

// Shared by the three empty replies of the setup, which differ in their first line alone. Yes ends
// the setup; what No leads to depends on the step.
inline Box cancelSetup(const QString &firstLine)
{
    return { firstLine + QStringLiteral("\n\nDo you want to Cancel Setup?"),
        QStringLiteral("Cancel Setup?"), MsgIcon::Question, MsgButtons::YesNo };
}
// No asks for the password again.
inline const Box kNoPassword = cancelSetup(QStringLiteral("You must enter a password."));
// No goes back to kRecoveryExplained and then to the question, one step further than the other
// two.
inline const Box kNoQuestion = cancelSetup(QStringLiteral("You must enter a Question."));
// No asks for the answer again, without repeating the question.
inline const Box kNoAnswer = cancelSetup(QStringLiteral("You must enter an Answer."));

// The limit is part of the text: three characters bring this box, four are accepted.
inline const Box kPasswordTooShort { QStringLiteral(
                                         "Your Password must be at least 4 characters long!"),
    QStringLiteral("Password too Short"), MsgIcon::Exclamation };
// Takes the length that was typed and checks nothing itself: 41 gives "You entered 41 characters."
// The limit of 40 is fixed in the text, so a new limit means changing both this sentence and the
// test rows around it.
inline Box passwordTooLong(int entered)
{
    return { QStringLiteral("Your Password can't be longer than 40 characters!\n\nYou entered ")
            + QString::number(entered) + QStringLiteral(" characters."),
        QStringLiteral("Password too Long"), MsgIcon::Exclamation };
}
inline Box questionTooLong(int entered)
{
    return { QStringLiteral("Your Question can't be longer than 80 characters!\n\nYou entered ")
            + QString::number(entered) + QStringLiteral(" characters."),
        QStringLiteral("Question too Long"), MsgIcon::Exclamation };
}
inline Box answerTooLong(int entered)
{
    return { QStringLiteral("Your Answer can't be longer than 80 characters!\n\nYou entered ")
            + QString::number(entered) + QStringLiteral(" characters."),
        QStringLiteral("Answer too Long"), MsgIcon::Exclamation };
}

// Text typed with characters the Western code page cannot hold.
inline Box unsupportedCharacters(const QString &field)
{
    // The name of the field replaces %1, so "Password" gives "Your Password holds characters that
    // Keyvane cannot keep."
    return { QStringLiteral("Your %1 holds characters that Keyvane cannot keep.\n\nPlease use only "
                            "letters, digits and signs of the Western European character set "
                            "(Windows-1252).")
                 .arg(field),
        QStringLiteral("Unsupported Characters"), MsgIcon::Exclamation };
}

} // namespace kv::test::msg
