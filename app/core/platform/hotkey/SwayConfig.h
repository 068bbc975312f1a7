#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <variant>

namespace kv::sway {

// Which of the user's files sway reads its configuration from, and whether Setup may write it.
class SwayConfig {
public:
    // The configuration sway reads at its next start, found the way sway finds it: the first
    // of $HOME/.sway/config, $XDG_CONFIG_HOME/sway/config, $HOME/.i3/config,
    // $XDG_CONFIG_HOME/i3/config (XDG_CONFIG_HOME defaulting to $HOME/.config), /etc/sway/config
    // and /etc/i3/config that it may read.
    struct InForce {
        std::filesystem::path path;
        // One of the system's (the last two): the user has none of their own.
        bool system = false;
        // Where a configuration of the user's own is made when only the system's is in force
        // (the XDG sway one, which sway then reads first); empty when that place is not known.
        std::filesystem::path userPlace;
    };
    // The configuration in force, or why none can be named (in words for the user).
    static std::variant<InForce, QString> inForce();

    // The file that writing the configuration at path changes, with what Setup keeps of it.
    struct Target {
        std::filesystem::path file; // path itself, or the file its links lead to
        bool exists = false;
        mode_t mode = 0600; // the file's permissions, kept by the new one
    };
    // Links are followed only while they and the file they lead to are the user's own; a file
    // with other hard links is refused too (replacing it would split them). Nothing at path is
    // a new file. Otherwise the reason, in words for the user.
    static std::variant<Target, QString> target(const std::filesystem::path &path);
};

} // namespace kv::sway
