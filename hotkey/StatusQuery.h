#pragma once

#include <string>

namespace kv::hotkey {

// Exit codes of `kvhotkey --status`.
enum StatusExit {
    kHotkeyReady = 0,      // the entry's hotkey is grabbed
    kHotkeyUnavailable = 2, // another program (or entry) holds the key, or the layout lacks it
    kNoListener = 3,       // no listener runs on the display, or it did not answer in time
    kNoHotkey = 4,         // the entry is missing, cannot be read or has no hotkey
};

// Waits until the resident listener's latest scan covers the entry file as it is now on disk
// (inside folder), then prints one line (standard output when ready, standard error
// otherwise) and returns the exit code.
int queryStatus(const std::string &folder, const std::string &fileName, int timeoutMs);

} // namespace kv::hotkey
