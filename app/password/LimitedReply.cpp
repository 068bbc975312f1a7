/*
 * Shows one input box and sorts the reply into accepted, empty or refused, telling the user about
 * a refusal but leaving any repetition to the caller.
 */
#include "password/LimitedReply.h"

#include "core/platform/Platform.h"
#include "password/TypedText.h"

namespace kv {

ReplyCheck askLimited(const LimitedQuestion &q, std::string &reply, const QString &defaultText)
{
    const QString typed = platform().inputBox(q.prompt, q.title, defaultText);
    // Tested before the minimum length, so an empty reply gets the caller's own question and not
    // the "too Short" message.
    if (typed.isEmpty())
        return ReplyCheck::Empty;
    // Converted before measuring because the limits count code-page bytes, one per character: "é"
    // counts as 1 here, though it takes 2 bytes in UTF-8.
    const auto bytes = typedText(typed);
    if (!bytes) {
        refuseOutsideCodePage(q.field);
        return ReplyCheck::Refused;
    }
    const int length = int(bytes->size());
    if (length < q.minLength) {
        platform().msgBox(QStringLiteral("Your %1 must be at least %2 characters long!")
                              .arg(q.field)
                              .arg(q.minLength),
                          MsgButtons::OK, MsgIcon::Exclamation,
                          QStringLiteral("%1 too Short").arg(q.field));
        return ReplyCheck::Refused;
    }
    // The maximum itself is allowed: with 40, a reply of 40 passes and 41 is refused.
    if (length > q.maxLength) {
        platform().msgBox(QStringLiteral("Your %1 can't be longer than %2 characters!\n\n"
                                         "You entered %3 characters.")
                              .arg(q.field)
                              .arg(q.maxLength)
                              .arg(length),
                          MsgButtons::OK, MsgIcon::Exclamation,
                          QStringLiteral("%1 too Long").arg(q.field));
        return ReplyCheck::Refused;
    }
    reply = *bytes;
    return ReplyCheck::Accepted;
}

void explainRecoveryQuestion()
{
    platform().msgBox(QStringLiteral("Password Recovery\n\n"
                                     "We will now set up a question and answer that can be\n"
                                     "used to recover your Keyvane password if you\n"
                                     "ever forget it."));
}

} // namespace kv
