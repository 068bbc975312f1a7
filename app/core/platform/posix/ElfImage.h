#pragma once

#include <string>

namespace kv::posix {

// Whether the shared object open at `fd` is whole: an ELF header of this system's class and
// byte order, and a file long enough for everything that header places in it (the program
// headers, every loadable segment's bytes, the section headers). The loader maps segments
// straight from the file, and a segment that reaches past the end of the file kills the
// process with SIGBUS the moment its missing pages are touched, so a short file must be seen
// before it is loaded. Reads through the descriptor only (pread); what the object exports is
// not looked at. Empty when whole, else why not, in the user's words.
std::string elfImageDamage(int fd);

} // namespace kv::posix
