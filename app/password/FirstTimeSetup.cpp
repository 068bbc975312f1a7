#include "password/StartupPassword.h"

#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "password/LimitedReply.h"
#include "password/NewKeys.h"

namespace kv
{

namespace
{

// One input box of the setup chain: its limits, and the first line of the box shown after an
// empty reply.
struct SetupQuestion {
    LimitedQuestion box;
    QString emptyText;
};

enum class Reply {
    Accepted,
    AskAgain, // a limit was broken: the same box comes back
    EmptyDeclined, // empty reply, and the user does not want to cancel setup
    CancelSetup,
};

Reply ask(const SetupQuestion &q, std::string &text)
{
    switch (askLimited(q.box, text)) {
    case ReplyCheck::Accepted:
        return Reply::Accepted;
    case ReplyCheck::Refused:
        return Reply::AskAgain;
    case ReplyCheck::Empty:
        break;
    }
    const MsgResult cancel
        = platform().msgBox(q.emptyText + QStringLiteral("\n\nDo you want to Cancel Setup?"),
                            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Cancel Setup?"));
    return cancel == MsgResult::Yes ? Reply::CancelSetup : Reply::EmptyDeclined;
}

const SetupQuestion &passwordQuestion()
{
    static const SetupQuestion q {
        {
            QStringLiteral("Enter the Password you will use to run Keyvane\n\n"
                           "The password IS case sensitive!"),
            QStringLiteral("First Time Setup - Enter Password"),
            QStringLiteral("Password"),
            4,
            40,
        },
        QStringLiteral("You must enter a password."),
    };
    return q;
}

const SetupQuestion &recoveryQuestion()
{
    static const SetupQuestion q {
        {
            QStringLiteral(
                "Enter a question that only YOU know the answer to.\n\n"
                "( This question should have nothing to do with the password you entered in the "
                "previous step. )\n\n"
                "The answer will be your way of recovering your Keyvane password.\n\n"
                "Examples:\n"
                "   What was the name of my best friend's dog?\n"
                "   What was my nickname for Aunt Greta?\n\n"
                "Enter just the question here - not the answer:"),
            QStringLiteral("Password Recovery"),
            QStringLiteral("Question"),
            1,
            80,
        },
        QStringLiteral("You must enter a Question."),
    };
    return q;
}

const SetupQuestion &answerQuestion()
{
    static const SetupQuestion q {
        {
            QStringLiteral("Enter the ANSWER to your question in the previous step.\n\n"
                           "The answer WILL be case sensitive!"),
            QStringLiteral("Answer to Question"),
            QStringLiteral("Answer"),
            1,
            80,
        },
        QStringLiteral("You must enter an Answer."),
    };
    return q;
}

// Asks until the reply is accepted; false when the user cancels setup.
bool askUntilAccepted(const SetupQuestion &q, std::string &text)
{
    for (;;) {
        switch (ask(q, text)) {
        case Reply::Accepted:
            return true;
        case Reply::CancelSetup:
            return false;
        case Reply::AskAgain:
        case Reply::EmptyDeclined:
            break;
        }
    }
}

} // namespace

bool RunFirstTimeSetup(Password_frm &main)
{
    std::string password;
    std::string question;
    std::string answer;
    if (!askUntilAccepted(passwordQuestion(), password))
        return false;
    for (bool asked = false; !asked;) {
        explainRecoveryQuestion();
        Reply reply;
        // Declining to cancel after an empty question goes back to the explanation.
        while ((reply = ask(recoveryQuestion(), question)) == Reply::AskAgain) { }
        if (reply == Reply::CancelSetup)
            return false;
        asked = reply == Reply::Accepted;
    }
    if (!askUntilAccepted(answerQuestion(), answer))
        return false;

    // The holders change only once all three are known, and the save flag with them: a setup
    // cancelled half-way leaves nothing behind that a save at exit could write out.
    Holders &holders = main.holders();
    holders.txtAdmin = std::move(password);
    holders.txtQuestion = std::move(question);
    holders.txtAnswer = std::move(answer);
    holders.chkSaveChanges = true;
    makeNewKeys(holders);
    return true;
}

} // namespace kv
