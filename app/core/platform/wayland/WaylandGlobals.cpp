#include "core/platform/wayland/WaylandGlobals.h"

#include <wayland-client.h>

#include <cerrno>
#include <memory>

#include <poll.h>

namespace kv::wayland {

namespace {

void noteGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    // Two globals of the same interface, such as two seats, leave one entry.
    static_cast<std::set<std::string> *>(data)->insert(interface);
}

void forgetGlobal(void *, wl_registry *, uint32_t) { }

constexpr wl_registry_listener kListener {noteGlobal, forgetGlobal};

void noteDone(void *data, wl_callback *, uint32_t)
{
    *static_cast<bool *>(data) = true;
}

constexpr wl_callback_listener kDoneListener {noteDone};

using Clock = std::chrono::steady_clock;

// Waits on the descriptor for the events until the deadline; false when it passed first.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd watched {fd, events, 0};
    int ready = 0;
    do {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        ready = ::poll(&watched, 1, left.count() > 0 ? int(left.count()) : 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Sends what is queued and waits until `done` is set by the compositor's answer or the deadline
// passes: wl_display_roundtrip's work with a limit on every wait. False when the compositor
// did not answer in time or the connection failed.
bool answeredBy(wl_display *display, const bool &done, Clock::time_point deadline)
{
    const int fd = wl_display_get_fd(display);
    while (!done) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
            if (done)
                return true;
        }
        // What cannot be sent at once waits for room in the socket, within the time. A
        // connection the compositor closed is still read: its last words are the error.
        int flushed = 0;
        while ((flushed = wl_display_flush(display)) < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                wl_display_cancel_read(display);
                return false;
            }
        }
        if ((flushed < 0 && errno != EPIPE) || !waitFor(fd, POLLIN, deadline)) {
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

} // namespace

std::optional<WaylandGlobals> WaylandGlobals::ask(const std::string &display,
                                                  std::chrono::milliseconds answerWithin)
{
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> connection(
        wl_display_connect(display.empty() ? nullptr : display.c_str()), &wl_display_disconnect);
    if (!connection)
        return std::nullopt;
    const Clock::time_point deadline = Clock::now() + answerWithin;
    WaylandGlobals globals;
    wl_registry *registry = wl_display_get_registry(connection.get());
    wl_registry_add_listener(registry, &kListener, &globals.m_interfaces);
    // The compositor lists its globals before it answers this request.
    bool done = false;
    wl_callback *sync = wl_display_sync(connection.get());
    wl_callback_add_listener(sync, &kDoneListener, &done);
    const bool answered = answeredBy(connection.get(), done, deadline);
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    if (!answered)
        return std::nullopt;
    return globals;
}

} // namespace kv::wayland
