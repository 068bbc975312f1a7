#include "core/platform/hotkey/SwayConfig.h"

#include "core/platform/qt/PathText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv::sway {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40; // as the kernel's own limit
// The folder sway's package was built to find the system's configuration in.
constexpr const char *kSystemFolder = "/etc";

const char *variable(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

std::variant<SwayConfig::InForce, QString> SwayConfig::inForce()
{
    const char *home = variable("HOME");
    const char *configHome = variable("XDG_CONFIG_HOME");
    std::string fallback;
    if (!configHome && home) {
        fallback = std::string(home) + "/.config";
        configHome = fallback.c_str();
    }
    struct Candidate {
        const char *prefix;
        const char *folder;
        bool system;
    };
    const Candidate candidates[] = {
        {home, ".sway", false},    {configHome, "sway", false},   {home, ".i3", false},
        {configHome, "i3", false}, {kSystemFolder, "sway", true}, {kSystemFolder, "i3", true},
    };
    const auto place = [](const Candidate &candidate) {
        return fs::path(candidate.prefix) / candidate.folder / "config";
    };
    for (const Candidate &candidate : candidates) {
        if (!candidate.prefix)
            continue;
        // sway takes a relative folder from the one it starts in, which Setup cannot know.
        if (candidate.prefix[0] != '/')
            return QStringLiteral("the place of your sway configuration is not known: %1 is not "
                                  "an absolute path.")
                .arg(candidate.prefix == home ? QStringLiteral("HOME")
                                              : QStringLiteral("XDG_CONFIG_HOME"));
        const fs::path path = place(candidate);
        if (::access(path.c_str(), R_OK) != 0)
            continue;
        InForce found {path, candidate.system, {}};
        if (candidate.system && configHome && configHome[0] == '/')
            found.userPlace = place(candidates[1]);
        return found;
    }
    return QStringLiteral("none of the configurations sway looks for is there (%1, %2 and "
                          "others), so Setup cannot tell which one sway reads.")
        .arg(configHome ? QString::fromLocal8Bit(configHome) + QStringLiteral("/sway/config")
                        : QStringLiteral("~/.config/sway/config"),
             QString::fromLatin1(kSystemFolder) + QStringLiteral("/sway/config"));
}

std::variant<SwayConfig::Target, QString> SwayConfig::target(const fs::path &path)
{
    const uid_t user = ::geteuid();
    fs::path at = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st { };
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT && hop == 0)
                return Target {path, false, 0600};
            if (errno == ENOENT)
                return QStringLiteral("the link %1 leads to %2, which does not exist.")
                    .arg(pathText(path), pathText(at));
            return QStringLiteral("%1 cannot be looked at (%2).")
                .arg(pathText(at), QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (st.st_uid != user)
            return QStringLiteral("%1 belongs to another user, so Setup does not write %2.")
                .arg(pathText(at),
                     at == path ? QStringLiteral("it") : QStringLiteral("through it"));
        if (S_ISREG(st.st_mode)) {
            if (st.st_nlink != 1)
                return QStringLiteral("%1 has %2 names (hard links), and writing it would part "
                                      "them: Setup leaves it as it is.")
                    .arg(pathText(at))
                    .arg(st.st_nlink);
            return Target {at, true, mode_t(st.st_mode & 0777)};
        }
        if (!S_ISLNK(st.st_mode))
            return QStringLiteral("%1 is not a file.").arg(pathText(at));
        std::error_code error;
        const fs::path next = fs::read_symlink(at, error);
        if (error)
            return QStringLiteral("the link %1 cannot be read (%2).")
                .arg(pathText(at), QString::fromStdString(error.message()));
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return QStringLiteral("the links from %1 lead round in a circle.").arg(pathText(path));
}

} // namespace kv::sway
