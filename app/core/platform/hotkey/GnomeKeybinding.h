#pragma once

#include "core/platform/hotkey/HotkeyRegistrar.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kv::gnome {

// Keyvane's hotkey as a GNOME custom keybinding, stored the way GNOME Settings' keyboard panel
// stores one: an entry of the relocatable custom-keybinding schema at a path of Keyvane's own,
// named in the media-keys list. The media-keys daemon starts the command when the key is
// pressed, on Wayland and X11 sessions alike. The user's other bindings are never touched.
class GnomeKeybinding : public HotkeyRegistrar {
public:
    HotkeyRegistration registerKey(char letter, const std::filesystem::path &program) override;
    QString unregisterKey() override;

    // The path of Keyvane's own entry.
    static const char *const kPath;

    // The media-keys list with Keyvane's entry exactly once: where it stood, else at the end.
    // Every other entry stays as it was, in its order.
    static std::vector<std::string> withOwnEntry(const std::vector<std::string> &list);
    // The media-keys list without Keyvane's entry; every other entry as it was, in its order.
    static std::vector<std::string> withoutOwnEntry(const std::vector<std::string> &list);
    // GSettings' accelerator for Ctrl+Alt+letter ("<Control><Alt>q").
    static std::string accelerator(char letter);
    // The command line the daemon reads with the desktop entry's Exec rules (it starts it without
    // a shell): the program path as one word, quoted and with its % codes escaped.
    static std::string command(const std::filesystem::path &program);

    // Whether a GSettings accelerator ("<Primary><Alt>T", "<Control><Alt>t") is Ctrl+Alt+letter
    // with no other modifier, as GTK reads it.
    static bool isCtrlAltLetter(const std::string &accelerator, char letter);
    // The shortcut that already holds Ctrl+Alt+letter, as the user knows it (a custom shortcut by
    // its name, one of GNOME's own by its description); empty when none does. Keyvane's own entry
    // does not count. The desktop would give the key to only one of them.
    static std::string holderOf(char letter);

    using Result = ServiceAnswer;
    // Stores Keyvane's entry (name, command, binding) and lists it. Fails where GNOME's
    // schemas are missing, the settings would not outlive this process, or another shortcut
    // holds the key (then nothing is written).
    static Result install(const std::filesystem::path &program, char letter);
    // Takes Keyvane's entry out of the list and resets its keys; the user's entries stay.
    static Result uninstall();
};

} // namespace kv::gnome
