#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace kv::x11 {

// Questions about X windows and the window manager, through Xlib on a connection that ignores
// X errors (see IgnoreXErrors): a window may vanish while it is looked at, and then counts as
// none (0).

// True for no window, PointerRoot or the root: where the focus is when no window has it.
bool isNowhere(unsigned long window, unsigned long root);

// The top-level window (a child of the root) that holds the window; 0 when it is gone.
unsigned long topLevel(Display *display, unsigned long window);

// The window the window manager manages: the one carrying WM_STATE, the top-level itself or
// (under a reparenting manager) one of its children; 0 when there is none.
unsigned long clientWindow(Display *display, unsigned long topLevel);

// The class part of a window's WM_CLASS; empty where it has none.
std::string windowClass(Display *display, unsigned long window);

// True when an EWMH window manager runs: with one, every application window it manages
// carries WM_STATE, and a focused window without it is the manager's own (where it parks the
// focus when no window has it).
bool windowManagerRuns(Display *display);

} // namespace kv::x11
