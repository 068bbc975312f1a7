#pragma once

#include "core/platform/FileServices.h"

#include <QString>

namespace kv {

struct Holders;

// How a pending save ended.
enum class SaveOutcome {
    Saved, // written (over the password file, or as a copy beside it at the user's word)
    LeftUnsaved, // the save failed and the user chose to go on without it
    Stay, // the user chose to stay where they were (the changes are still held)
};

// Which way out asked for the save: the answer to a failed save means something else in each.
enum class SaveWay {
    Exit, // the program ends after the save
    LeaveSetup, // the program goes on in send mode after the save
};

// Writes the password file (holders.txtPath) from the holders, but only over the very file
// this run loaded (holders.loadedFile) or where nothing stands any more; a file changed behind
// the program's back (another Keyvane saved it, it was replaced, a link was planted) is never
// written through: the user chooses a copy beside it, replacing it, or going back (the
// default). A save that fails is reported with the path and the system's reason, and the user
// chooses whether to go on without saving (No, the default, stays). On success the holders
// record the file just written as the loaded one.
SaveOutcome SaveChanges(Holders &holders, SaveWay way);

// The checked write underneath SaveChanges, for every writer of the program's own file (a
// backup onto it among them): the question about a file changed behind the program's back,
// the write, and the record of what this run left at the path, also after a failed attempt
// that changed the file (so that the next save does not take it for someone else's change).
// Leftovers of killed saves beside the file are cleared after a write.
struct OwnFileWrite {
    enum class Status {
        Written, // over the password file
        WrittenAsCopy, // beside it, at the user's word (result.path)
        Back, // the user chose to go back: nothing was written
        Failed, // result says why
    };
    Status status = Status::Back;
    WriteResult result;
};
OwnFileWrite WriteOwnPassFile(Holders &holders);

// What a failed write left of the file at its path, in words for the user: unchanged, given
// back its old contents, or possibly damaged and where its old contents were kept.
QString oldFileWords(const WriteResult &failed);

} // namespace kv
