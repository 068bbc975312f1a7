#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// What reading another password file for an import gave.
struct ImportRead {
    enum class Status {
        Listed, // the password was right: entryLines holds what may be imported
        Unrecognized, // wrong password, or not a password file at all
        Empty, // the file holds nothing
        // A protected file the password opened that cannot be read: its header was changed,
        // its derivation parameters are refused, or its body is damaged; reason says which.
        Refused,
    };
    Status status = Status::Empty;
    // Entry lines in the list form, in file order, each one the entry form could have built.
    std::vector<std::string> entryLines;
    // Entry lines left out: damaged, or refused by the entry-line rules.
    std::size_t skipped = 0;
    // For Refused: what is wrong with the file, in words for the user.
    std::string reason;
};

// The largest import file read at all: far above any file the program writes (32,766 entries
// of the longest line each), low enough that choosing a huge file by mistake cannot exhaust
// memory.
inline constexpr std::size_t kMaxImportFileBytes = std::size_t(256) << 20;

// Reads the bytes of a password file, in either format, with the password the user typed; an
// empty password stands for the no-password key, so a file kept without a startup password
// opens with an empty box. Only the entries are used (of an old file: the verification line and
// the entry lines). Over untrusted bytes: any input gives a result. A protected file runs one
// key derivation.
ImportRead ReadImportFile(std::string_view bytes, std::string_view password);

} // namespace kv
