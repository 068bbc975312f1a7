#pragma once

#include "core/platform/hotkey/ListenerClient.h"

namespace kv {

// Talks to the listener program by its command line: started with no arguments it becomes the
// resident listener of the display; "--status ENTRY --timeout MS" answers by its exit status
// (0 grabbed, 2 held by another program, 3 no listener or no answer, 4 no such entry or no
// hotkey) with the reason on its standard error.
class QtListenerClient : public ListenerClient {
public:
    bool start(const std::filesystem::path &listener) override;
    HotkeyStatus status(const std::filesystem::path &listener, const std::string &entry,
                        int timeoutMs) override;

    // The state an exit status of the status query stands for.
    static HotkeyStatus::State stateOf(int exitStatus);
};

} // namespace kv
