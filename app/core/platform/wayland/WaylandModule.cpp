/*
 * Opens the shared library once, resolves its entry points into a table of function pointers, and
 * reads the seat's keymap through that table. A failed load is reported as text in the table, with
 * null pointers, not as an exception.
 */
#include "core/platform/wayland/WaylandModule.h"

#include <dlfcn.h>

namespace kv::wayland_module {

const Module &load(const std::filesystem::path &programFolder)
{
    // Runs at the first call only: later calls get the same module whatever folder they pass, and
    // a failed load is not tried again.
    static const Module module = [&] {
        Module loaded;
        const std::filesystem::path path = programFolder / kFileName;
        void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char *why = dlerror();
            loaded.error = "Keyvane's Wayland module " + path.string()
                + " cannot be loaded: " + (why ? why : "unknown error");
            return loaded;
        }
        loaded.globals = reinterpret_cast<Globals>(dlsym(library, kGlobalsName));
        loaded.makeSender = reinterpret_cast<MakeSender>(dlsym(library, kMakeSenderName));
        loaded.readKeymap = reinterpret_cast<ReadKeymap>(dlsym(library, kReadKeymapName));
        if (!loaded.globals || !loaded.makeSender || !loaded.readKeymap)
            loaded.error = "Keyvane's Wayland module " + path.string() + " is not this version's.";
        return loaded;
    }();
    return module;
}

std::optional<wayland::SeatKeymap> readSeatKeymap(const std::filesystem::path &programFolder,
                                                  const std::string &display)
{
    const Module &module = load(programFolder);
    wayland::SeatKeymap seat;
    // After a failed load the pointer is null, so this test must come before the call.
    if (!module.readKeymap || !module.readKeymap(display.c_str(), &seat))
        return std::nullopt;
    return seat;
}

} // namespace kv::wayland_module
