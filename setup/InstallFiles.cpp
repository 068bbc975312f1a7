/*
 * Prepares a folder that only its owner can enter and copies files into place, reporting 0 or an
 * errno value. CopyReplacing fills a temporary file and renames it over the target as its last
 * step, so a failed copy leaves the old target as it was.
 */
#include "setup/InstallFiles.h"

#include "core/platform/posix/UniqueFd.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::installer {

namespace {

using posix::UniqueFd;

int writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take less than it was given: after 4096 of 65536 bytes the loop goes on with
        // the other 61440.
        data += n;
        size -= size_t(n);
    }
    return 0;
}

int copyContent(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (const int error = writeAll(to, buffer.data(), size_t(n)))
            return error;
    }
}

} // namespace

int CreateInstallFolder(const std::filesystem::path &folder)
{
    std::error_code ec;
    const std::filesystem::path parent = folder.parent_path();
    // The error is dropped here because mkdir below fails and reports it if the parent is still
    // missing.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    // An existing folder is accepted, so its owner and mode are examined through one descriptor,
    // which keeps check and change on the same folder.
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return errno;
    struct stat st { };
    if (::fstat(dir.get(), &st) != 0)
        return errno;
    if (st.st_uid != ::getuid())
        return EPERM;
    if ((st.st_mode & 07777) != 0700 && ::fchmod(dir.get(), 0700) != 0)
        return errno;
    return 0;
}

int CopyReplacing(const std::filesystem::path &source, const std::filesystem::path &target,
                  mode_t mode)
{
    const UniqueFd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!from.valid())
        return errno;
    struct stat st { };
    if (::fstat(from.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;

    // Placed beside the target because rename cannot cross file systems. mkostemp overwrites the
    // X's, so temp then holds the real name.
    std::string temp
        = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    UniqueFd to(::mkostemp(temp.data(), O_CLOEXEC));
    if (!to.valid())
        return errno;
    int error = copyContent(from.get(), to.get());
    if (!error && ::fchmod(to.get(), mode) != 0)
        error = errno;
    // Flushed before the rename, so that a crash does not leave the target's name on unwritten
    // data.
    if (!error && ::fsync(to.get()) != 0)
        error = errno;
    // Closed explicitly because closing can still report a write error; an earlier error takes
    // precedence.
    if (const int closed = to.close(); !error)
        error = closed;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temp.c_str());
    return error;
}

} // namespace kv::installer
