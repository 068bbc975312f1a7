#pragma once

#include <cstdint>
#include <filesystem>

namespace kv {

// Which thing stands at a path, taken without following a symbolic link: enough to tell later
// whether it is still the very file seen before (same device and inode, same size and time of
// last change). Two identities taken of one unchanged file compare equal.
struct FileIdentity {
    enum class Kind {
        None, // nothing at the path
        File, // an ordinary file
        Folder,
        Link, // a symbolic link (not followed)
        Other, // a FIFO, socket or device
        Unknown, // what was seen cannot be vouched for; equals nothing a path can show
    };
    Kind kind = Kind::None;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileIdentity &other) const = default;
};

// What a path leads to: the thing at the path itself or, when the path is a symbolic link, the
// file the link leads to (which may be missing). The password file's origin is recorded when it
// is loaded and compared when it is saved.
struct FileOrigin {
    bool viaLink = false; // the path is a symbolic link
    std::filesystem::path resolved; // the path written to: the link's final target, or the path
    FileIdentity identity; // of `resolved`

    bool operator==(const FileOrigin &other) const = default;
};

} // namespace kv
