#pragma once

#include <filesystem>
#include <optional>

namespace kv::posix {

// The user's own folders as the environment names them: the one reader of these places. A
// relative or empty value names no folder (the base-directory rules call it invalid), so it is
// never taken relative to the working folder.

// The user's private runtime folder (XDG_RUNTIME_DIR), which lasts until the session ends.
std::optional<std::filesystem::path> runtimeFolder();

// The user's home folder (HOME).
std::optional<std::filesystem::path> homeFolder();

} // namespace kv::posix
