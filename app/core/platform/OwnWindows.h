#pragma once

#include <string_view>

namespace kv {

// The class every window of Keyvane carries: on X11 the class part of WM_CLASS (the toolkit takes
// it from the application name), on Wayland the app id (from the desktop file name).
inline constexpr std::string_view kKeyvaneWindowClass = "Keyvane";

// Whether a window with this class or app id belongs to a running Keyvane, this one or another.
// Such a window is never where an entry is typed: a second Keyvane started over the first would
// otherwise type the entry into the first one's password box.
constexpr bool isKeyvaneWindow(std::string_view classOrAppId)
{
    return classOrAppId == kKeyvaneWindowClass;
}

} // namespace kv
