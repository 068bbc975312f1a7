#pragma once

#include <filesystem>
#include <string>

namespace kv {

// What the resident hotkey listener says about one desktop entry's hotkey.
struct HotkeyStatus {
    enum class State {
        Grabbed, // the listener holds the key: pressing it starts the entry's program
        HeldElsewhere, // another program holds the key
        NoListener, // no listener runs on this display (or it did not answer in time)
        NoEntry, // the entry is missing or carries no hotkey
        Failed, // the listener could not be asked
    };
    State state = State::Failed;
    std::string message; // the listener's own words for the user; may be empty
};

// Starts and asks the hotkey listener, the program that plays the part of the Windows shell for
// shortcut hotkeys: it grabs the Ctrl+Alt keys of the user's desktop entries and starts their
// programs.
class ListenerClient {
public:
    virtual ~ListenerClient() = default;
    // Starts the listener program detached (no shell); a listener already running for this
    // display makes the new one end at once. False when the program could not be started.
    virtual bool start(const std::filesystem::path &listener) = 0;
    // Asks the listener (through the program at that path) whether it holds the hotkey of the
    // desktop entry with that file name, waiting up to timeoutMs while window events go on.
    virtual HotkeyStatus status(const std::filesystem::path &listener, const std::string &entry,
                                int timeoutMs)
        = 0;
};

} // namespace kv
