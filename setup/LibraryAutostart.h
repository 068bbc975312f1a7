#pragma once

#include "core/platform/hotkey/ListenerAutostart.h"

namespace kv::installer {

// The listener's autostart entry as the installer makes every shortcut: through the shortcut
// library's CreateShortcut (its copy in the private temporary folder), in the startup folder
// under the name "kvhotkey.lnk" (the library writes kvhotkey.desktop there).
class LibraryAutostart : public ListenerAutostart {
public:
    std::optional<QString> make(const std::filesystem::path &listener) override;
    // Removes kvhotkey.desktop from the startup folder when it is an ordinary file of the
    // user's that starts a program named like the listener; a link, another user's file or an
    // entry that starts something else stays.
    QString remove() override;

    static constexpr const char *kLinkName = "kvhotkey.lnk";
    static constexpr const char *kEntryName = "kvhotkey.desktop";
};

} // namespace kv::installer
