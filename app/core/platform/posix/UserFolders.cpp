/*
 * Looks up the user's folders in the environment, accepting a value only when it starts with a
 * slash; nothing here checks that the folder exists.
 */
#include "core/platform/posix/UserFolders.h"

#include <cstdlib>

namespace kv::posix {

namespace {

std::optional<std::filesystem::path> absoluteFolder(const char *variable)
{
    const char *value = std::getenv(variable);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace

std::optional<std::filesystem::path> runtimeFolder()
{
    return absoluteFolder("XDG_RUNTIME_DIR");
}

std::optional<std::filesystem::path> homeFolder()
{
    return absoluteFolder("HOME");
}

} // namespace kv::posix
