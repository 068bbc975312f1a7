// make_shortcut <library> <folder> <link name> <target> <hotkey>
// Binds CreateShortcut from the library by name, as the installer does, calls it once and
// prints the result (0x00000000 on success). For benchmark set-ups.

#include "vanecut.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <library> <folder> <link name> <target> <hotkey>\n", argv[0]);
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW);
    const auto create = library
        ? reinterpret_cast<CreateShortcutFn>(dlsym(library, "CreateShortcut"))
        : nullptr;
    if (!create) {
        std::fprintf(stderr, "make_shortcut: %s\n", dlerror());
        return 1;
    }
    const auto result = static_cast<unsigned>(create(std::atoi(argv[2]), argv[3], argv[4], argv[5]));
    std::printf("0x%08X\n", result);
    return result == 0 ? 0 : 1;
}
