#pragma once

#include <string>
#include <vector>

namespace kv::hotkey {

// Starts argv[0] with the other arguments as they are (no shell), detached: in a session of its
// own, in the home folder, standard input and output on /dev/null, default signal handling.
// The caller ignores SIGCHLD so the started program never lingers as a zombie. Returns 0 or
// the errno of the failed start.
int startDetached(const std::vector<std::string> &argv);

} // namespace kv::hotkey
