#pragma once

namespace kv::portal {

// True when the session bus's desktop portal offers remote desktop input (the RemoteDesktop
// interface answers for its version). Waits at most a few seconds for a portal that must first
// be started. Needs the toolkit's application object.
bool remoteDesktopOffered();

} // namespace kv::portal
