#pragma once

#include <filesystem>
#include <string>

namespace kv::posix {

// A shared object loaded only when it is certainly the user's own and whole: every module the
// programs load goes through here. The folder is opened first and the file inside it without
// following a link; both must belong to the user (or root) and be writable by no one else (no
// group or other write bit), the file must be a regular one, and it must be a whole ELF shared
// object (ElfImage.h). All of this is checked on the open descriptors, and that very file is
// then loaded through /proc/self/fd/N, so a name swapped after the checks loads nothing else.
// A file that fails a check is never handed to the system's loader.
class CheckedModule {
public:
    explicit CheckedModule(const std::filesystem::path &path);
    // Unloads the module, unless keepLoaded() was called.
    ~CheckedModule();
    CheckedModule(const CheckedModule &) = delete;
    CheckedModule &operator=(const CheckedModule &) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // Why the module was not loaded, in the user's words ("it belongs to another user"); empty
    // when it was.
    const std::string &error() const { return m_error; }
    // The exported symbol, or null (also when nothing was loaded).
    void *symbol(const char *name) const;
    // For a module whose code may still run after this object is gone (objects it made, the
    // libraries it brought): it stays loaded for the rest of the process.
    void keepLoaded() { m_kept = true; }

private:
    std::string check(const std::filesystem::path &path);

    void *m_handle = nullptr;
    // Held while the module is loaded: the loader knows it by the name /proc/self/fd/N, which
    // must not come to mean another file.
    int m_fd = -1;
    bool m_kept = false;
    std::string m_error;
};

} // namespace kv::posix
