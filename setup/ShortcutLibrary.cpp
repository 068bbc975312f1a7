/*
 * Loads a shared library from a given path and binds its CreateShortcut function by name. A failed
 * load or lookup leaves m_create null and sets an error number and text, so callers must ask
 * isBound() before createShortcut().
 */
#include "setup/ShortcutLibrary.h"

#include <dlfcn.h>

namespace kv::installer {

ShortcutLibrary::ShortcutLibrary(const std::filesystem::path &path)
{
    // A path with a "/" is loaded from there only, never searched for elsewhere.
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = ::dlerror();
        m_errorNumber = 53;
        m_error = "File not found: " + path.string() + (why ? std::string(" (") + why + ")" : "");
        return;
    }
    ::dlerror();
    m_create = reinterpret_cast<CreateShortcutFn>(::dlsym(m_handle, "CreateShortcut"));
    // The handle stays set when only the lookup failed, so the destructor still unloads the
    // library.
    if (!m_create) {
        m_errorNumber = 453;
        m_error = "Can't find DLL entry point CreateShortcut in " + path.string();
    }
}

// After dlclose the bound function's address is no longer valid, which is why the object must
// outlive its last call.
ShortcutLibrary::~ShortcutLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

std::int32_t ShortcutLibrary::createShortcut(std::int32_t folder, const std::string &linkName,
                                             const std::string &target,
                                             const std::string &hotkey) const
{
    return m_create(folder, linkName.c_str(), target.c_str(), hotkey.c_str());
}

} // namespace kv::installer
