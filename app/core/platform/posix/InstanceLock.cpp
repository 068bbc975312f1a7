#include "core/platform/posix/InstanceLock.h"

#include "core/platform/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::posix {

namespace {

// Whether the folder is the user's and no one else can enter or write it.
bool isPrivateFolder(int dir)
{
    struct stat st {};
    return ::fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

bool isOwnRegularFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// The lock file, made when missing; -1 when it cannot be had. O_NONBLOCK: opening a FIFO must
// not wait for a writer.
int openLockFile(int dir)
{
    constexpr int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int file = ::openat(dir, InstanceLock::kFileName, flags, 0600);
        if (file >= 0 && isOwnRegularFile(file))
            return file;
        if (file >= 0)
            ::close(file);
        // Not a file of ours (a link, a FIFO, a folder...): it goes, and a new file is made. A
        // file of ours there by now is another Keyvane's new one, and stays.
        struct stat st {};
        if (::fstatat(dir, InstanceLock::kFileName, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        const bool ours = S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        if (!ours
            && ::unlinkat(dir, InstanceLock::kFileName, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0)
                != 0)
            return -1;
    }
    return -1;
}

flock wholeFile(short type)
{
    flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

InstanceLock::InstanceLock(const std::optional<std::filesystem::path> &folder)
{
    if (!folder)
        return;
    const UniqueFd dir(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid() || !isPrivateFolder(dir.get()))
        return;
    const int file = openLockFile(dir.get());
    if (file < 0)
        return;
    flock shared = wholeFile(F_RDLCK);
    // Another open file's lock is another Keyvane's: this run's own never conflicts with it.
    flock test = wholeFile(F_WRLCK);
    if (::fcntl(file, F_OFD_SETLK, &shared) != 0 || ::fcntl(file, F_OFD_GETLK, &test) != 0) {
        ::close(file);
        return;
    }
    m_fd = file;
    m_others = test.l_type != F_UNLCK;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace kv::posix
