/*
 * Turns the session's hotkey kind into one desktop's install call and hands back its success or
 * refusal with a name to show the user.
 */
#include "core/platform/qt/DesktopHotkeyListener.h"

#include "core/platform/gnome/GnomeKeybinding.h"
#include "core/platform/kde/KGlobalAccelHotkey.h"

namespace kv {

std::optional<DesktopHotkey> DesktopHotkeyListener::registerWithDesktop(
    const std::filesystem::path &program, char letter)
{
    switch (m_kind) {
    case HotkeyKind::GSettings: {
        const auto made = gnome::GnomeKeybinding::install(program, letter);
        return DesktopHotkey {"a GNOME keyboard shortcut", made.ok, made.reason};
    }
    case HotkeyKind::KGlobalAccel: {
        const auto made = kde::KGlobalAccelHotkey::install(letter);
        return DesktopHotkey {"a KDE global shortcut", made.ok, made.reason};
    }
    case HotkeyKind::Listener:
    case HotkeyKind::SwayBinding:
    case HotkeyKind::None:
        break;
    }
    // No value means no desktop service was tried, unlike a DesktopHotkey whose ok is false.
    return std::nullopt;
}

} // namespace kv
