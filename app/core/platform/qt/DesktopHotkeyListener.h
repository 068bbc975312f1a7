#pragma once

#include "core/platform/SessionKind.h"
#include "core/platform/qt/QtHotkeyListener.h"

namespace kv {

// The installer's hotkey service: where the session's desktop has a shortcut service of its own
// (GNOME's custom keybindings through GSettings, KDE's kglobalaccel), the hotkey is registered
// there; elsewhere the listener does the job.
class DesktopHotkeyListener : public QtHotkeyListener {
public:
    // kind: how this session registers the hotkey (the session decision's answer).
    explicit DesktopHotkeyListener(HotkeyKind kind)
        : m_kind(kind)
    {
    }
    std::optional<DesktopHotkey> registerWithDesktop(const std::filesystem::path &program,
                                                     char letter) override;

private:
    HotkeyKind m_kind;
};

} // namespace kv
