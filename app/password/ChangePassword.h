#pragma once

#include "password/LimitedReply.h"

namespace kv {

struct Holders;

// The boxes that ask for a new startup password and its recovery question (the question box is
// pre-filled with the current question by its callers).
const LimitedQuestion &newPasswordBox();
const LimitedQuestion &newQuestionBox();

// The password change: a new password, recovery question and answer, each refused and asked
// again until it is within its limits, any step cancellable. The three holders txtAdmin,
// txtQuestion and txtAnswer change together, and only once all three answers are valid; true
// then. False when the user cancelled: nothing changed. Writes nothing to disk.
bool ChangePassword(Holders &holders);

} // namespace kv
