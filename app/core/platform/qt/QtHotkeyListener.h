#pragma once

#include "core/platform/HotkeyListener.h"
#include "core/platform/SessionKind.h"

namespace kv {

// Talks to the listener program by its command line: started with no arguments it becomes the
// resident listener of the display; "--status ENTRY --timeout MS" answers by its exit status
// (0 grabbed, 2 held by another program, 3 no listener or no answer, 4 no such entry or no
// hotkey) with the reason on its standard error.
//
// On GNOME the hotkey is a custom keybinding of GNOME's own instead.
class QtHotkeyListener : public HotkeyListener {
public:
    // kind: how this session registers the hotkey (the session decision's answer).
    explicit QtHotkeyListener(HotkeyKind kind = HotkeyKind::Listener)
        : m_kind(kind)
    {
    }
    bool start(const std::filesystem::path &listener) override;
    HotkeyStatus status(const std::filesystem::path &listener, const std::string &entry,
                        int timeoutMs) override;
    std::optional<DesktopHotkey> registerWithDesktop(const std::filesystem::path &program,
                                                     char letter) override;

    // The state an exit status of the status query stands for.
    static HotkeyStatus::State stateOf(int exitStatus);

private:
    HotkeyKind m_kind;
};

} // namespace kv
