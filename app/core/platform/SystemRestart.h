#pragma once

#include <string>

namespace kv {

// Restarting the computer, as the installer offers at its end.
class SystemRestart {
public:
    virtual ~SystemRestart() = default;
    // Asks the system to restart now. False, with why in words a user can act on, when the
    // request could not even be made; the system may still refuse it later on its own.
    virtual bool restart(std::string &why) = 0;
};

} // namespace kv
