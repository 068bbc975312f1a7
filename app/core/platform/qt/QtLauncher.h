#pragma once

#include "core/platform/Launcher.h"

namespace kv {

class QtLauncher : public Launcher {
public:
    bool startProgram(const std::filesystem::path &program) override;
    OpenResult openAddress(const std::string &address) override;
};

} // namespace kv
