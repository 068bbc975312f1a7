/*
 * Decides from the environment where it can, and opens the X display only when neither a platform
 * nor a Wayland display is named; that trial connection is closed at once.
 */
#include "core/platform/x11/DisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace kv::x11
{

namespace
{

// A variable set to the empty string counts as not set.
bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

std::optional<std::string> missingDisplay()
{
    if (isSet("QT_QPA_PLATFORM") || isSet("WAYLAND_DISPLAY"))
        return std::nullopt;
    if (!isSet("DISPLAY"))
        return std::string("Keyvane needs a graphical desktop: no display was found (DISPLAY is "
                           "not set).");
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return "Keyvane needs a graphical desktop: the display " + std::string(std::getenv("DISPLAY"))
            + " cannot be opened.";
    XCloseDisplay(display);
    return std::nullopt;
}

} // namespace kv::x11
