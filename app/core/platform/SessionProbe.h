#pragma once

#include "core/platform/SessionKind.h"

namespace kv {

// The facts the environment gives: no connection is made.
SessionFacts environmentFacts();

// Decides this process's session. An X11 session is decided from the environment alone; on a
// Wayland session the compositor is asked which globals it offers (one connection, one round
// trip, closed again), and the session bus whether the desktop portal offers remote desktop
// input when the compositor offers no virtual keyboard. Needs the toolkit's application object
// for the session bus.
Session probeSession();

} // namespace kv
