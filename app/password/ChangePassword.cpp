#include "password/ChangePassword.h"

#include "core/platform/Platform.h"
#include "password/NewKeys.h"
#include "password/TypedText.h"
#include "store/Holders.h"

namespace kv {

namespace {

// Asks until the reply is accepted. An empty reply asks whether to give up the change, with
// the box's own first line; false when the user gives up.
bool askOrCancel(const LimitedQuestion &box, const QString &emptyText, std::string &reply,
                 const QString &fill)
{
    // A refusal leaves only the switch, so the loop shows the box again with the original fill,
    // not with the rejected text. Answering No to the cancel question does the same.
    for (;;) {
        switch (askLimited(box, reply, fill)) {
        case ReplyCheck::Accepted:
            return true;
        case ReplyCheck::Refused:
            break;
        case ReplyCheck::Empty:
            if (platform().msgBox(emptyText, MsgButtons::YesNo, MsgIcon::Question,
                                  QStringLiteral("Cancel Changes?"))
                == MsgResult::Yes)
                return false;
            break;
        }
    }
}

const LimitedQuestion &newAnswerBox()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const LimitedQuestion box {
        QStringLiteral("Enter the Answer to Your Question in the previous step.\n\n"
                       "The Answer WILL be Case Sensitive!"),
        QStringLiteral("Answer to Question"),
        QStringLiteral("Answer"),
        1,
        80,
    };
    return box;
}

} // namespace

const LimitedQuestion &newPasswordBox()
{
    // Both limits are inclusive: 3 characters are refused, 4 and 40 pass, 41 are refused. Keep the
    // maximum in step with the 40 characters that AdminPass_frm.h says OK copies, or a longer
    // password would be cut short there.
    static const LimitedQuestion box {
        QStringLiteral("Enter the Password you will use to run Keyvane\n\n"
                       "The password IS case sensitive!"),
        QStringLiteral("Enter Password"),
        QStringLiteral("Password"),
        4,
        40,
    };
    return box;
}

const LimitedQuestion &newQuestionBox()
{
    static const LimitedQuestion box {
        QStringLiteral(
            "Enter a Question that only YOU know the answer to.\n\n"
            "( This question should have nothing to do with the password you entered in the "
            "previous step )\n\n"
            "The answer will be your way of recovering your Password entered in the previous "
            "step.\n\n"
            "Examples:\n"
            "   What was the name of my best friend's dog?\n"
            "   What was my nickname for Aunt Greta?\n\n"
            "Enter just the Question here - not the answer:"),
        QStringLiteral("Password Recovery"),
        QStringLiteral("Question"),
        1,
        80,
    };
    return box;
}

bool ChangePassword(Holders &holders)
{
    const QString currentQuestion = shownText(holders.txtQuestion);
    std::string password;
    std::string question;
    std::string answer;
    if (!askOrCancel(newPasswordBox(),
                     QStringLiteral("You must enter a Password.\n\n"
                                    "Do you want to Cancel changing your password?"),
                     password, {}))
        return false;
    explainRecoveryQuestion();
    if (!askOrCancel(newQuestionBox(),
                     QStringLiteral("You must enter a Question.\n\n"
                                    "Do you want to Cancel changing your password?"),
                     question, currentQuestion))
        return false;
    if (!askOrCancel(newAnswerBox(),
                     QStringLiteral("You must enter as Answer.\n\n"
                                    "Do you want to Cancel changing you password?"),
                     answer, {}))
        return false;

    holders.txtAdmin = std::move(password);
    holders.txtQuestion = std::move(question);
    holders.txtAnswer = std::move(answer);
    makeNewKeys(holders);
    platform().msgBox(QStringLiteral("Your password has been changed."), MsgButtons::OK,
                      MsgIcon::Information, QStringLiteral("Password Changed"));
    return true;
}

} // namespace kv
