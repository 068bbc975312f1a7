#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv::hotkey {

// One *.desktop file of the watched folder as read now.
struct ScannedEntry {
    std::string fileName;
    std::string stamp;             // fileStamp before reading
    std::vector<std::string> exec; // empty when the entry cannot be started
    std::string key;               // hotkey character (UTF-8), empty for none or when hidden
};

// Reads every *.desktop file of the folder, sorted by file name. Only regular files (or links to
// them) of at most 64 KiB are read; others are listed with nothing to start. A folder that
// cannot be read gives an empty list.
std::vector<ScannedEntry> scanEntries(const std::filesystem::path &folder);

} // namespace kv::hotkey
