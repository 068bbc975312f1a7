// press_to_mapped <key>
// Presses Ctrl+Alt+<key> on the X display through XTest (as xdotool key does) and returns as
// soon as the server maps the next top-level window, printing the milliseconds from the key
// press to that map. Then ends the program that owns the newly managed window (its
// _NET_WM_PID, read from the window manager's client list) and waits until it is gone, so the
// next run starts alike. Meant for a private X server with a window manager and the hotkey
// listener (bench/hotkey-timing). Exit status 1 when nothing is mapped within 30 s.

#include "TopLevelMap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

namespace {

using bench::Clock;

std::vector<unsigned long> cardinals(Display *display, Window window, const char *name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False,
            AnyPropertyType, &type, &format, &count, &rest, &data)
            == Success
        && data && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

// The pids of the clients the window manager manages now.
std::set<unsigned long> clientPids(Display *display, Window root)
{
    std::set<unsigned long> pids;
    for (const auto window : cardinals(display, root, "_NET_CLIENT_LIST"))
        for (const auto pid : cardinals(display, window, "_NET_WM_PID"))
            pids.insert(pid);
    return pids;
}

void endProgram(Display *display, Window root, const std::set<unsigned long> &before)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        for (const auto pid : clientPids(display, root)) {
            if (before.count(pid))
                continue;
            kill(static_cast<pid_t>(pid), SIGTERM);
            for (int i = 0; i < 200 && kill(static_cast<pid_t>(pid), 0) == 0; ++i)
                usleep(10000);
            kill(static_cast<pid_t>(pid), SIGKILL);
            return;
        }
        usleep(10000);
    }
    std::fprintf(stderr, "press_to_mapped: the started program's window did not show its pid\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <key>\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "press_to_mapped: cannot open the X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    if (key == 0) {
        std::fprintf(stderr, "press_to_mapped: no key %s\n", argv[1]);
        return 2;
    }
    const auto before = clientPids(display, root);
    XSelectInput(display, root, SubstructureNotifyMask);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XSync(display, False);

    const auto start = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);

    if (const auto mapped = bench::millisToTopLevelMap(display, start, [] { return true; })) {
        std::printf("mapped: %.1f ms after the key press\n", *mapped);
        std::fflush(stdout);
        endProgram(display, root, before);
        return 0;
    }
    std::fprintf(stderr, "press_to_mapped: no window mapped within 30 s\n");
    return 1;
}
