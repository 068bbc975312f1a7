#pragma once

#include "core/platform/hotkey/HotkeyRegistrar.h"

#include <memory>
#include <string>

namespace kv {

class FileServices;
class ListenerAutostart;
class ListenerClient;
struct Session;

// What the registrars work with; each must outlive the registrar made from it.
struct HotkeyRegistrarParts {
    FileServices &files; // sway's configuration files
    ListenerClient &listener; // the hotkey listener program, started and asked
    ListenerAutostart &autostart; // the listener's start with every session
    std::string listenerName; // the listener's file name beside the program
    std::string entryName; // the file name of Keyvane's desktop entry
};

// The registrar of the session's hotkey kind (the session decision's answer): the listener,
// sway's binding, GNOME's custom keybinding, KDE's global shortcut, or none.
std::unique_ptr<HotkeyRegistrar> makeHotkeyRegistrar(const Session &session,
                                                     const HotkeyRegistrarParts &parts);

} // namespace kv
