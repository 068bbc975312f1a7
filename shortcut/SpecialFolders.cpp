/*
 * Finds the user's special folders from the environment and creates folders on request. homeFolder
 * is the base of the lookups: baseFolder falls back on it when an XDG variable is unusable, and an
 * unknown home is passed up as nullopt. Nothing is cached, so each call sees the environment of
 * that moment. The lookups return paths without checking that the folders exist; makeFolders
 * creates them.
 */
#include "SpecialFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::shortcut {

namespace {

// An environment variable holding an absolute path; relative ones are invalid by the rules.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> baseFolder(const char *variable, const char *fallback)
{
    if (auto folder = absoluteFromEnvironment(variable))
        return folder;
    // The fallback must be a relative path, because joining an absolute one would discard the home
    // folder.
    if (auto home = homeFolder())
        return *home / fallback;
    return std::nullopt;
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: "$HOME/..." or an absolute path, quoted.
std::optional<std::filesystem::path> userDirsDesktop(const std::filesystem::path &home)
{
    const auto config = baseFolder("XDG_CONFIG_HOME", ".config");
    if (!config)
        return std::nullopt;
    // A file that is missing or cannot be opened makes the first getline fail, which ends as
    // nullopt and leads to the default desktop folder.
    std::ifstream in(*config / "user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // The key includes the opening quote. The length test keeps a line of the key alone from
        // using that quote as its closing one too, which would make the length below wrap round.
        if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"')
            continue;
        std::string value;
        const std::string quoted = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        // A backslash is dropped and the character after it taken as it stands, so \" gives a
        // quote.
        for (size_t i = 0; i < quoted.size(); ++i)
            value += quoted[i] == '\\' && i + 1 < quoted.size() ? quoted[++i] : quoted[i];
        if (value == "$HOME")
            return home;
        // With the home /home/me, "$HOME/Desk" gives /home/me/Desk. A value of any other form is
        // passed over, and the search goes on with the next line.
        if (value.starts_with("$HOME/"))
            return home / value.substr(6);
        if (value.starts_with("/"))
            return std::filesystem::path(value);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> homeFolder()
{
    if (auto home = absoluteFromEnvironment("HOME"))
        return home;
    // The strings of account lie in this buffer, so it must live until the path has been built
    // from pw_dir.
    std::string buffer(4096, '\0');
    passwd account {};
    passwd *found = nullptr;
    // getpwuid_r returns 0 also when the user has no account entry, and then only found tells, by
    // being null.
    if (getpwuid_r(getuid(), &account, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir || found->pw_dir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> applicationsFolder()
{
    auto data = baseFolder("XDG_DATA_HOME", ".local/share");
    return data ? std::optional(*data / "applications") : std::nullopt;
}

std::optional<std::filesystem::path> desktopFolder()
{
    const auto home = homeFolder();
    if (!home)
        return std::nullopt;
    if (auto configured = userDirsDesktop(*home))
        return configured;
    return *home / "Desktop";
}

std::optional<std::filesystem::path> autostartFolder()
{
    auto config = baseFolder("XDG_CONFIG_HOME", ".config");
    return config ? std::optional(*config / "autostart") : std::nullopt;
}

std::optional<std::filesystem::path> specialFolder(int32_t folder)
{
    // 0x10002 counts as 2 and gives the applications folder.
    switch (folder & 0xFFFF) {
    case kDesktop: return desktopFolder();
    case kPrograms: return applicationsFolder();
    case kStartup: return autostartFolder();
    default: return std::nullopt;
    }
}

int makeFolders(const std::filesystem::path &folder)
{
    std::filesystem::path prefix;
    // The normal form resolves "." and ".." by text alone, before anything is created. A trailing
    // slash leaves an empty last part, which is skipped below.
    for (const auto &part : folder.lexically_normal()) {
        prefix /= part;
        if (part.empty() || part == "/")
            continue;
        // Creating comes first and looking afterwards, so a folder that another process makes in
        // between is accepted. Folders already made stay when a later part fails.
        if (::mkdir(prefix.c_str(), 0700) == 0)
            continue;
        const int error = errno;
        struct stat info {};
        if (error != EEXIST)
            return error;
        // stat follows links, so a link to a folder passes as a folder. The mode of an existing
        // folder is not changed.
        if (::stat(prefix.c_str(), &info) != 0)
            return errno;
        if (!S_ISDIR(info.st_mode))
            return ENOTDIR;
    }
    return 0;
}

} // namespace kv::shortcut
