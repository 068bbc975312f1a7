#pragma once

#include <filesystem>
#include <string>

namespace kv {

enum class OpenResult { Opened, NotFound, Failed };

// Starts programs and opens web addresses on the user's behalf, each with the path or address as
// one argument and never through a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program file with its window shown and given the focus.
    virtual bool startProgram(const std::filesystem::path &program) = 0;
    // Opens the address (UTF-8) with the desktop's handler.
    virtual OpenResult openAddress(const std::string &address) = 0;
};

} // namespace kv
