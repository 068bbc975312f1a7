#pragma once

#include "core/platform/hotkey/HotkeyRegistrar.h"

#include <string>

namespace kv {

class ListenerAutostart;
class ListenerClient;
struct HotkeyStatus;

// The hotkey on an X11 session whose desktop has no shortcut service of its own: the resident
// listener (installed beside the program) grabs the key of Keyvane's desktop entry. It is set
// to start with every session, and started at once; what it then says about the entry's key
// decides whether the key works now, or only after the next login.
class ListenerRegistrar : public HotkeyRegistrar {
public:
    // listenerName: the listener program's file name beside the program; entryName: the file
    // name of Keyvane's desktop entry, whose key the listener is asked about.
    ListenerRegistrar(ListenerClient &client, ListenerAutostart &autostart,
                      std::string listenerName, std::string entryName);

    HotkeyRegistration registerKey(char letter, const std::filesystem::path &program) override;
    // Removes the autostart entry. A listener that runs keeps serving the key until the desktop
    // entry no longer carries it (the entry is the installer's own, not this registrar's).
    QString unregisterKey() override;

    // How long the listener may take to scan the new entry and grab its key.
    static constexpr int kAnswerMs = 5000;

private:
    // False when the listener does not run, so that it first serves the key at the next login.
    bool check(const std::filesystem::path &listener, char letter, QStringList &problems);

    ListenerClient &m_client;
    ListenerAutostart &m_autostart;
    std::string m_listenerName;
    std::string m_entryName;
};

} // namespace kv
