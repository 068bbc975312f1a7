#pragma once

#include "core/platform/hotkey/HotkeyRegistrar.h"
#include "core/platform/qt/PathText.h"

namespace kv {

// A desktop that binds its keys itself and lets no program register one (a Wayland compositor
// other than sway, GNOME and KDE): the user is told what to bind, and nothing is registered.
class NoHotkeyRegistrar : public HotkeyRegistrar {
public:
    HotkeyRegistration registerKey(char letter, const std::filesystem::path &program) override
    {
        HotkeyRegistration made;
        made.problems << QStringLiteral("This desktop binds its keys itself, and Setup cannot "
                                        "register them here: bind Ctrl+Alt+%1 to %2 in your "
                                        "desktop's settings.")
                             .arg(QString(QChar::fromLatin1(letter)), pathText(program));
        return made;
    }
    QString unregisterKey() override { return {}; }
};

} // namespace kv
