#pragma once

#include "core/platform/FileServices.h"

namespace kv::posix {

// FileServices::readFile's contract on a POSIX system, for the file services and for readers
// below them (the password file's loader): the open never blocks (a FIFO or device put at the
// name is seen on the descriptor and never read), and a read error is a result, not an
// exception.
FileContents readRegularFile(const std::filesystem::path &path, std::size_t maxBytes);

// The same open and checks, but reads only the first maxBytes of a longer file (its head) and
// counts that as read.
FileContents readRegularFileHead(const std::filesystem::path &path, std::size_t maxBytes);

} // namespace kv::posix
