#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace kv {

// The name of a Windows version from the version record's platform id and major and minor
// version numbers: "Windows 95" ... "Windows XP", an empty text for a version of a known family
// that has no name here, "Unknown" for an unknown platform.
std::string GetOSName(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor);

// True when this build can do its work on the running desktop: keystrokes can be synthesized
// into other windows. The start-up sequence shows UnknownOS_frm and ends the program otherwise.
bool SystemSupported();

// The systems this build supports, as the unsupported-system window lists them (from the
// session decision's own table).
QString SupportedSystemsText();

// Why this desktop is not supported, as far as the keystroke sender can tell (a Wayland
// desktop that lets no program type, say); empty when the list of systems says enough.
QString UnsupportedReason();

} // namespace kv
