#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace kv {

// The entry that starts the hotkey listener with every session (the installer makes it through
// the shortcut library, as a shortcut in the startup folder).
class ListenerAutostart {
public:
    virtual ~ListenerAutostart() = default;
    // Makes the entry for the listener program at that path; nullopt when it is in place, else
    // why not, in words for the user.
    virtual std::optional<QString> make(const std::filesystem::path &listener) = 0;
    // Removes the entry make() writes, only when it is still the listener's; empty when none is
    // left, else why it stays.
    virtual QString remove() = 0;
};

} // namespace kv
