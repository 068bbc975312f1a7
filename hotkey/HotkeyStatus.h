#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the resident listener publishes after every scan (a property on the root window) and
// what `kvhotkey --status` reads: per entry file its identity on disk, its key and its state.
namespace kv::hotkey {

// The selection the resident listener owns on its display (one per screen).
std::string selectionName(int screen);
// The root-window property that carries the status text.
inline constexpr const char *kStatusProperty = "_KEYVANE_HOTKEYS_STATUS";

enum class State {
    Grabbed,   // the key starts the entry's program
    Busy,      // another program holds the key
    Taken,     // another of the folder's entries has the same key (detail names it)
    NotOnKeyboard, // the current keyboard layout has no key for the character
    NoHotkey,  // the entry carries no hotkey (or is hidden)
    Invalid,   // not an application entry we can start (detail: why, when it looked meant to be)
};

struct EntryStatus {
    std::string fileName;
    std::string stamp;  // see fileStamp
    std::string key;    // the hotkey character (UTF-8), empty for none
    State state = State::NoHotkey;
    std::string detail; // Taken: the entry holding the key; Invalid: why it cannot be started
};

struct ScanReport {
    unsigned long owner = 0; // the listener's selection window
    std::vector<EntryStatus> entries;
};

// The identity of a file as it is now (device, inode, change time, size); nullopt when it
// cannot be read. Any rewrite of an entry, atomic or in place, changes it.
std::optional<std::string> fileStamp(const std::string &path);

std::string formatStatus(const ScanReport &status);
std::optional<ScanReport> parseStatus(std::string_view text);

// "Ctrl+Alt+Q", "Ctrl+Alt+Space".
std::string describeKey(const std::string &key);

} // namespace kv::hotkey
