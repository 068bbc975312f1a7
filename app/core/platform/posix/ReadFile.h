#pragma once

#include "core/platform/FileServices.h"

namespace kv::posix {

// What a reader of a private file of ours (a token, a key) asks beyond the usual checks.
struct ReadRules {
    // A symbolic link at the name is refused (Failed), not followed.
    bool refuseLinks = false;
    // A file another user owns is refused (Failed): it is not the one we wrote.
    bool ownedByUser = false;
};

// FileServices::readFile's contract on a POSIX system, for the file services and for readers
// below them (the password file's loader): the open never blocks (a FIFO or device put at the
// name is seen on the descriptor and never read), and a read error is a result, not an
// exception.
FileContents readRegularFile(const std::filesystem::path &path, std::size_t maxBytes,
                             const ReadRules &rules = {});

// The same open and checks, but reads only the first maxBytes of a longer file (its head) and
// counts that as read.
FileContents readRegularFileHead(const std::filesystem::path &path, std::size_t maxBytes);

} // namespace kv::posix
