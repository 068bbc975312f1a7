/*
 * Mounts a tmpfs of limited size over an existing folder on construction, fills it on request and
 * detaches it on destruction; a failed mount leaves only the reason.
 */
#include "support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kv::test {

SmallDisk::SmallDisk(std::filesystem::path folder, int kilobytes)
    : m_folder(std::move(folder))
{
    // For 64 kilobytes this gives "size=64k,mode=0700".
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
    if (::mount("kv-small-disk", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str())
        == 0)
        m_active = true;
    else
        m_why = std::string("a small disk cannot be mounted here (") + std::strerror(errno)
            + "; mounting a tmpfs needs root)";
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount go through even while a file there is still open.
    if (m_active)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    const int fd = ::open((m_folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, 'x');
    ssize_t n = 0;
    while ((n = ::write(fd, block.data(), block.size())) > 0) { }
    // Decided before the next loop, whose last failing write sets errno again.
    const bool full = n < 0 && errno == ENOSPC;
    // Smaller pieces take the last part of a page, if any.
    while (full && ::write(fd, "x", 1) == 1) { }
    ::close(fd);
    return full;
}

} // namespace kv::test
