#pragma once

#include <filesystem>

namespace kv {

class ProgramFolder {
public:
    virtual ~ProgramFolder() = default;
    // The folder the running program was started from.
    virtual std::filesystem::path programFolder() = 0;
};

} // namespace kv
