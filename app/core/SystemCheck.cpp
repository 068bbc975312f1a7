#include "core/SystemCheck.h"

#include "core/platform/Platform.h"

namespace kv {

std::string GetOSName(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor)
{
    constexpr std::uint32_t kWindows9x = 1;
    constexpr std::uint32_t kWindowsNT = 2;
    if (platformId == kWindows9x) {
        // The major number is ignored in this family: platform 1 with minor 10 gives Windows 98.
        switch (minor) {
        case 0:
            return "Windows 95";
        case 10:
            return "Windows 98";
        case 90:
            return "Windows Me";
        default:
            return {};
        }
    }
    if (platformId == kWindowsNT) {
        switch (major) {
        case 3:
            return "Windows NT 3.51";
        case 4:
            return "Windows NT 4.0";
        case 5:
            // Only here does minor count for NT: 5 and 0 give Windows 2000, 5 and 1 Windows XP.
            return minor == 0 ? "Windows 2000" : "Windows XP";
        default:
            return {};
        }
    }
    return "Unknown";
}

bool SystemSupported()
{
    return bool(platform().keys().available());
}

QString UnsupportedReason()
{
    return QString::fromStdString(platform().keys().available().reason);
}

QString SupportedSystemsText()
{
    return QStringLiteral(
        "Linux on X11; on Wayland: GNOME, KDE Plasma, sway, Hyprland, river, labwc, "
        "wayfire");
}

} // namespace kv
