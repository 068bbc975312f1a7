#pragma once

#include <memory>
#include <string>
#include <vector>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace kv::wayland {

// The toplevel windows of every client, as the compositor's foreign toplevel manager reports
// them, and which of them is activated (has the keyboard focus). Follows the reports as they
// are dispatched on the manager's connection.
class ToplevelWatch {
public:
    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1 *handle = nullptr; // null once closed
        std::string appId;
        std::string title; // UTF-8, as the client set it
        bool activated = false;
        bool closed = false;
        // Reported since the last "done", applied at the next one.
        std::string pendingAppId;
        std::string pendingTitle;
        bool pendingActivated = false;

        // Activated, and not reported otherwise since: wlroots sends a state change at once but
        // its "done" only when the compositor is next idle, and keys sent in between already
        // go to the newly focused window.
        bool stillActivated() const { return activated && pendingActivated && !closed; }
    };

    // Takes the manager over; the toplevels arrive as its events are dispatched.
    explicit ToplevelWatch(zwlr_foreign_toplevel_manager_v1 *manager);
    ~ToplevelWatch();
    ToplevelWatch(const ToplevelWatch &) = delete;
    ToplevelWatch &operator=(const ToplevelWatch &) = delete;

    // The toplevel that is activated now; null when none is. A toplevel stays valid, as
    // closed, for the watch's lifetime.
    const Toplevel *activated() const;

private:
    friend struct ToplevelEvents;
    zwlr_foreign_toplevel_manager_v1 *m_manager;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
};

} // namespace kv::wayland
