#pragma once

#include "core/platform/FileServices.h"

// The file services' contracts (see FileServices.h) on a POSIX system, for every implementation
// of FileServices to share: one place for the atomic, owner-only write and its reasons.
namespace kv::posix {

FileIdentity identifyPath(const std::filesystem::path &path);
FileOrigin originOf(const std::filesystem::path &path);
WriteResult writeFileAtomically(const std::filesystem::path &path, std::string_view bytes,
                                const FileIdentity *expected,
                                unsigned permissions = FileServices::kOwnerOnly);
int removeLeftovers(const std::filesystem::path &path);

} // namespace kv::posix
