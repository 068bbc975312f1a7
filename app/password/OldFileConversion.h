#pragma once

namespace kv {

struct Holders;

// After a file of an earlier build was unlocked: the file is to be written in the protected
// format at this run's save (the save flag is set), and the user is told so once. Its old
// recovery line is never carried over: the recovery answer is asked for (the stored question
// shown) and checked against that line; the right answer gives the new file its recovery,
// anything else (Cancel, or not knowing it) converts it without, and the user learns that
// "I Forgot My Password" will not work until a new question is set. A file kept without a
// startup password has no password to recover: nothing is asked. The new keys are made here.
// A file whose entries do not read as entries (a wrong password the old check let through) is
// not converted, and the user is told why.
void ConvertOldFile(Holders &holders);

} // namespace kv
