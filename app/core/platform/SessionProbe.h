#pragma once

#include "core/platform/SessionKind.h"

#include <filesystem>

namespace kv {

// The facts the environment gives: no connection is made. The only reader of desktop facts
// from the environment.
SessionFacts environmentFacts();

// Decides this process's session. An X11 session is decided from the environment alone; on a
// Wayland session the program folder's Wayland module is loaded and asks the compositor which
// globals it offers (one connection, one round trip, closed again), and the session bus is
// asked whether the desktop portal offers remote desktop input when the compositor offers no
// virtual keyboard. Needs the toolkit's application object for the session bus.
Session probeSession(const std::filesystem::path &programFolder);

} // namespace kv
