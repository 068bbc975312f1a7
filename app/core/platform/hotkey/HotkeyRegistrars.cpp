#include "core/platform/hotkey/HotkeyRegistrars.h"

#include "core/platform/SessionKind.h"
#include "core/platform/hotkey/GnomeKeybinding.h"
#include "core/platform/hotkey/KGlobalAccelHotkey.h"
#include "core/platform/hotkey/ListenerRegistrar.h"
#include "core/platform/hotkey/NoHotkeyRegistrar.h"
#include "core/platform/hotkey/SwayBinding.h"

namespace kv {

std::unique_ptr<HotkeyRegistrar> makeHotkeyRegistrar(const Session &session,
                                                     const HotkeyRegistrarParts &parts)
{
    switch (session.hotkey) {
    case HotkeyKind::Listener:
        return std::make_unique<ListenerRegistrar>(parts.listener, parts.autostart,
                                                   parts.listenerName, parts.entryName);
    case HotkeyKind::SwayBinding:
        return std::make_unique<sway::SwayBinding>(parts.files, session.swaySocket);
    case HotkeyKind::GSettings:
        return std::make_unique<gnome::GnomeKeybinding>();
    case HotkeyKind::KGlobalAccel:
        return std::make_unique<kde::KGlobalAccelHotkey>();
    case HotkeyKind::None:
        break;
    }
    return std::make_unique<NoHotkeyRegistrar>();
}

} // namespace kv
