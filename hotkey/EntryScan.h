#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv::hotkey {

// One *.desktop file of the watched folder as read now.
struct ScannedEntry {
    std::string fileName;
    std::string stamp; // fileStamp before reading
    std::vector<std::string> exec; // program (a full path) and arguments; empty when the entry
                                   // cannot be started
    std::string key; // hotkey character (UTF-8), empty for none or when hidden
    std::string problem; // why an entry that looked meant to be started cannot be
};

// Reads every *.desktop file of the folder, sorted by file name. Only regular files (or links to
// them) of at most 64 KiB that belong to the user are read, opened without blocking and checked
// on the descriptor, so a FIFO or device swapped in is never waited on and another user's file
// is never served; others, and files whose read fails, are listed with nothing to start. A program
// named without a slash is looked up in PATH, as desktop entries are; any other relative program
// path cannot be started. A folder that cannot be read gives an empty list.
std::vector<ScannedEntry> scanEntries(const std::filesystem::path &folder);

} // namespace kv::hotkey
