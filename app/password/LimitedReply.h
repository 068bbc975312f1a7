#pragma once

#include <QString>

#include <string>

namespace kv {

// One input box of the password dialogues and the limits of its reply.
struct LimitedQuestion {
    QString prompt;
    QString title;
    QString field; // "Password", "Question", "Answer": how the refusals name the reply
    int minLength = 1;
    int maxLength = 0;
};

enum class ReplyCheck {
    Accepted,
    Empty, // an empty reply or Cancel: the caller decides
    Refused, // too short, too long or outside the code page: the user was told; ask again
};

// Asks once, the box pre-filled with defaultText. A reply outside the limits is refused with
// "Your <field> must be at least <min> characters long!" ("<field> too Short") or "... can't be
// longer than <max> characters!" with the length ("<field> too Long"). An accepted reply is
// stored in `reply` as code-page bytes; `reply` is untouched otherwise.
ReplyCheck askLimited(const LimitedQuestion &question, std::string &reply,
                      const QString &defaultText = {});

// The message that introduces the recovery question and answer of a new password.
void explainRecoveryQuestion();

} // namespace kv
