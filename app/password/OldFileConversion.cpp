#include "password/OldFileConversion.h"

#include "core/platform/Platform.h"
#include "password/NewKeys.h"
#include "password/TypedText.h"
#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/LegacyPassFile.h"

#include <algorithm>

namespace kv {

namespace {

// Asks for the answer to the stored question until it is right or the user gives up; true with
// the answer in txtAnswer.
bool askOldAnswer(Holders &holders)
{
    const QString prompt = QStringLiteral("Enter the answer to the following Question:\n\n")
        + shownText(holders.txtQuestion);
    for (;;) {
        const QString reply = platform().inputBox(prompt, QStringLiteral("Password Recovery"));
        if (reply.isEmpty())
            return false;
        const std::optional<std::string> answer = typedText(reply);
        if (!answer) {
            refuseOutsideCodePage(QStringLiteral("Answer"));
            continue;
        }
        if (oldRecoveryAnswerFits(holders, *answer)) {
            holders.txtAnswer = *answer;
            return true;
        }
        if (platform().msgBox(QStringLiteral("Incorrect Answer\n\nDo you want to try again?"),
                              MsgButtons::YesNo, MsgIcon::Exclamation, QStringLiteral("Password?"))
            != MsgResult::Yes)
            return false;
    }
}

// Every entry the unlock listed is one the entry form could have built. The old check line lets
// some wrong passwords through (and a long password's tail is not checked at all); the entries
// then read as noise.
bool entriesRead(const Holders &holders)
{
    return std::all_of(holders.lstDesc.begin(), holders.lstDesc.end(),
                       [](const std::string &line) { return entryline::isAcceptable(line); });
}

} // namespace

void ConvertOldFile(Holders &holders)
{
    // Converting would seal the noise under the wrong password for good, and the old file would
    // be gone: such a file is left as it is, as earlier builds left it.
    if (!entriesRead(holders)) {
        platform().msgBox(
            QStringLiteral("Your Password file was written by an earlier version of Keyvane, and "
                           "its entries do not read as entries with the password you typed, so it "
                           "was not converted.\n\nIf the list looks wrong, choose \"Exit\" "
                           "without going to \"Setup\" (nothing is written then) and start "
                           "Keyvane again with your exact password."),
            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Password File Protection"));
        return;
    }
    holders.chkSaveChanges = true;
    const bool withPassword = holders.txtAdmin != fixed::kNoPasswordKey;
    QString told = QStringLiteral(
        "Your Password file was written by an earlier version of Keyvane. Keyvane now protects "
        "it with stronger encryption: it is saved that way when Keyvane closes or sends an "
        "entry, and earlier versions of Keyvane cannot open it after that.");
    const bool canAsk = withPassword && !holders.txtQuestion.empty();
    if (canAsk)
        told += QStringLiteral("\n\nYour recovery answer is needed once more, so that \"I Forgot "
                               "My Password\" goes on working.");
    platform().msgBox(told, MsgButtons::OK, MsgIcon::Information,
                      QStringLiteral("Password File Protection"));

    holders.txtAnswer.clear();
    const bool recovered = canAsk && askOldAnswer(holders);
    makeNewKeys(holders);
    if (withPassword && !recovered)
        platform().msgBox(
            QStringLiteral("Your Password file is saved without a recovery question: \"I Forgot "
                           "My Password\" will not work until you set a new question through "
                           "\"Change Password\" in the settings."),
            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Password Recovery"));
}

} // namespace kv
