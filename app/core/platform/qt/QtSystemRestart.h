#pragma once

#include "core/platform/SystemRestart.h"

namespace kv {

// Restarts through the login manager (systemd-logind, by "systemctl reboot"), which decides by
// its own policy whether this user may restart the machine.
class QtSystemRestart : public SystemRestart {
public:
    bool restart(std::string &why) override;
};

} // namespace kv
