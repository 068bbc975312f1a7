// wait_mapped <program> [arguments...]
// Starts the program and returns as soon as the X server maps the next top-level window (a
// child of the root: the program's own window, or the frame a window manager maps around it),
// printing the milliseconds from exec to mapped; then ends the program. Meant for a private X
// server that holds nothing but a window manager and the program (bench/window-timing), where
// that window can only be the program's: window ownership cannot be read reliably (many
// programs set no _NET_WM_PID). Also prints the program's peak resident memory and its CPU
// time (user + system), both over its whole run: start-up, mapping and the ending. Exit status
// 1 when the program ends or 30 s pass first.

#include "TopLevelMap.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using bench::Clock;

// Ends the program; returns what it used over its whole run.
rusage stop(pid_t pid)
{
    kill(pid, SIGTERM);
    rusage usage {};
    for (int i = 0; i < 100; ++i) {
        if (wait4(pid, nullptr, WNOHANG, &usage) == pid)
            return usage;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    wait4(pid, nullptr, 0, &usage);
    return usage;
}

double millis(const timeval &t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wait_mapped: cannot open the X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        std::perror("wait_mapped: exec");
        _exit(127);
    }
    bool ended = false;
    const auto mapped = bench::millisToTopLevelMap(display, start, [&] {
        int status = 0;
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return !ended;
    });
    if (mapped) {
        std::printf("mapped: %.1f ms after exec\n", *mapped);
        const rusage usage = stop(pid);
        std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
        // CPU time is far steadier than wall time on a busy machine.
        std::printf("cpu: %.1f ms\n", millis(usage.ru_utime) + millis(usage.ru_stime));
        std::fflush(stdout);
        return 0;
    }
    if (ended) {
        std::fprintf(stderr, "wait_mapped: the program ended before mapping a window\n");
        return 1;
    }
    std::fprintf(stderr, "wait_mapped: no window mapped within 30 s\n");
    stop(pid);
    return 1;
}
