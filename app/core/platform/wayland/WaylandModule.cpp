#include "core/platform/wayland/WaylandModule.h"

#include "core/platform/posix/CheckedModule.h"

namespace kv::wayland_module {

const Module &load(const std::filesystem::path &programFolder)
{
    static const Module module = [&] {
        Module loaded;
        const std::filesystem::path path = programFolder / kFileName;
        // Kept for the process: the sender it makes lives as long as the program.
        static posix::CheckedModule library(path);
        library.keepLoaded();
        if (!library.loaded()) {
            loaded.error = "Keyvane's Wayland module " + path.string()
                + " cannot be loaded: " + library.error() + ".";
            return loaded;
        }
        loaded.globals = reinterpret_cast<Globals>(library.symbol(kGlobalsName));
        loaded.makeSender = reinterpret_cast<MakeSender>(library.symbol(kMakeSenderName));
        loaded.readKeymap = reinterpret_cast<ReadKeymap>(library.symbol(kReadKeymapName));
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
    if (!module.readKeymap || !module.readKeymap(display.c_str(), &seat))
        return std::nullopt;
    return seat;
}

} // namespace kv::wayland_module
