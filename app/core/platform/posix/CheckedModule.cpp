/*
 * Opens a shared object through its checked folder, tests both on their descriptors, and only then
 * hands the file to dlopen. The constructor runs check(), which returns the first objection as
 * text or leaves the accepted file in m_fd; that text becomes m_error. The same descriptor then
 * serves as the load path and stays open until the destructor, or beyond it when the module is
 * kept.
 */
#include "core/platform/posix/CheckedModule.h"

#include "core/platform/posix/ElfImage.h"
#include "core/platform/posix/UniqueFd.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::posix {

namespace {

std::string systemText(int error)
{
    return std::strerror(error);
}

// Why the user cannot vouch for what is at `st`: someone else owns it or may change it.
std::string foreignOrOpen(const struct stat &st, const std::string &what)
{
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return what + " belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "other users can change " + what;
    return {};
}

// The loader's words without the descriptor's name it starts with.
std::string loaderText(const std::string &fdName)
{
    const char *text = ::dlerror();
    std::string why = text ? text : "unknown error";
    // The 2 counts the colon and space after the name; text that starts otherwise is left whole.
    if (why.compare(0, fdName.size() + 2, fdName + ": ") == 0)
        why.erase(0, fdName.size() + 2);
    return why;
}

} // namespace

CheckedModule::CheckedModule(const std::filesystem::path &path)
{
    m_error = check(path);
    if (!m_error.empty())
        return;
    const std::string fdName = "/proc/self/fd/" + std::to_string(m_fd);
    m_handle = ::dlopen(fdName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = loaderText(fdName);
        ::close(m_fd);
        // Marks the descriptor as gone, or the destructor would close that number again, by then
        // perhaps another file's.
        m_fd = -1;
    }
}

CheckedModule::~CheckedModule()
{
    // A kept module leaves the descriptor open as well, so its number is not reused and the /proc
    // name goes on meaning this file.
    if (m_kept)
        return;
    if (m_handle)
        ::dlclose(m_handle);
    if (m_fd >= 0)
        ::close(m_fd);
}

void *CheckedModule::symbol(const char *name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

// Empty when the file may be loaded; m_fd then holds it.
std::string CheckedModule::check(const std::filesystem::path &path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st { };
    if (!folderFd.valid() || ::fstat(folderFd.get(), &st) != 0)
        return "its folder cannot be opened (" + systemText(errno) + ")";
    if (std::string why = foreignOrOpen(st, "its folder"); !why.empty())
        return why;
    // Opened relative to the checked folder's descriptor, so swapping the folder by name has no
    // effect here.
    UniqueFd fd(::openat(folderFd.get(), path.filename().c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        return error == ELOOP ? "it is a symbolic link"
                              : "it cannot be opened (" + systemText(error) + ")";
    }
    if (::fstat(fd.get(), &st) != 0)
        return "it cannot be examined (" + systemText(errno) + ")";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    if (std::string why = foreignOrOpen(st, "it"); !why.empty())
        return why;
    if (std::string why = elfImageDamage(fd.get()); !why.empty())
        return why;
    // fd closes its own number on return, so a second one for the same open file is kept for the
    // loader.
    m_fd = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0)
        return "it cannot be opened (" + systemText(errno) + ")";
    return {};
}

} // namespace kv::posix
