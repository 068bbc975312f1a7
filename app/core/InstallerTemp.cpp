#include "core/InstallerTemp.h"

#include "core/platform/posix/UniqueFd.h"
#include "core/platform/posix/UserFolders.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::installer {

namespace {

using posix::UniqueFd;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::filesystem::path InstallerTempFolder()
{
    if (const auto runtime = posix::runtimeFolder())
        return *runtime / kTempFolderName;
    return std::filesystem::path("/tmp")
        / (std::string(kTempFolderName) + "-" + std::to_string(::getuid()));
}

int MakeInstallerTemp()
{
    const std::filesystem::path folder = InstallerTempFolder();
    const std::string name = folder.filename().string();
    const UniqueFd parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid())
        return errno;
    if (::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    // Whatever is there now, new or old, is checked and tightened through one descriptor.
    const UniqueFd dir(
        ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return errno == ENOTDIR || errno == ELOOP ? EPERM : errno;
    struct stat st { };
    if (::fstat(dir.get(), &st) != 0)
        return errno;
    if (st.st_uid != ::getuid())
        return EPERM;
    if ((st.st_mode & 07777) != 0700 && ::fchmod(dir.get(), 0700) != 0)
        return errno;
    return 0;
}

// Everything below works on descriptors opened without following links, so a folder or file
// swapped for a symlink between the checks and the removal is never acted on.
void ClearInstallerTemp()
{
    const std::filesystem::path folder = InstallerTempFolder();
    const std::string name = folder.filename().string();
    const UniqueFd parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid())
        return;
    const UniqueFd dir(
        ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat dirStat { };
    if (!dir.valid() || ::fstat(dir.get(), &dirStat) != 0 || dirStat.st_uid != ::getuid())
        return;

    const std::string library(kShortcutLibraryName);
    struct stat libStat {
    };
    if (::fstatat(dir.get(), library.c_str(), &libStat, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(libStat.st_mode) && libStat.st_uid == ::getuid())
        ::unlinkat(dir.get(), library.c_str(), 0);

    // Removal succeeds only for an empty folder; other files keep it. Only the folder that was
    // inspected above is removed, never one put in its place meanwhile.
    struct stat nowStat {
    };
    if (::fstatat(parent.get(), name.c_str(), &nowStat, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(nowStat, dirStat))
        ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
}

} // namespace kv::installer
