#pragma once

#include <optional>
#include <string>

namespace kv::x11
{

// Before the toolkit starts: the toolkit ends the process with an abort when it finds no
// display, so the program asks first. Returns one line for the user when no window can be
// shown: the toolkit's platform is left to its default (QT_QPA_PLATFORM unset), no Wayland
// display is named, and the X display in DISPLAY is unset or cannot be opened. nullopt when
// the program may go on.
std::optional<std::string> missingDisplay();

} // namespace kv::x11
