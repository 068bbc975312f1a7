#pragma once

#include <optional>
#include <string>

typedef struct _XDisplay Display;
struct xcb_connection_t;

namespace kv::x11 {

// The X display that the X11 sender types on and the X11 focus guard watches, shared by the
// two: a guarded stroke is looked at and typed under one server grab, and only the connection
// that holds the grab is served meanwhile.
//
// What must be known before the program's first window shows (are XTest and XKB there, which
// window has the focus, and its title) is asked in two round trips, over the toolkit's
// connection where there is one, so the window is not kept waiting for a connection of our
// own. The own Xlib connection, which the rest goes over, is opened at its first use (the
// first send, or the first closer look at the remembered window).
class X11Connection {
public:
    // What the first questions found.
    struct StartAnswers {
        bool extensions = false; // XTEST and XKEYBOARD
        unsigned long focus = 0; // the focused window; 0 for none
        bool focusNowhere = true; // none, PointerRoot or a root window
        std::string title; // of the focused window itself, where it was asked
    };

    // display: the X display to use ("" for $DISPLAY); nullopt on a session without X11,
    // where nothing is available. shared: an open connection to that display that outlives
    // this one (the toolkit's), or null.
    explicit X11Connection(std::optional<std::string> display, xcb_connection_t *shared = nullptr);
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    // Asks the first questions (the focused window's title too, when withTitle); nullopt when
    // the display cannot be reached. Their answer is also what available() says from then on.
    std::optional<StartAnswers> askStartQuestions(bool withTitle);
    // True when the display has XTest and XKB (asked once, unless askStartQuestions asked since).
    bool available();
    // The own Xlib connection, opened at the first call; null when it cannot be.
    Display *display();

private:
    std::optional<std::string> m_displayName;
    xcb_connection_t *m_shared = nullptr;
    std::optional<bool> m_available;
    bool m_opened = false;
    Display *m_display = nullptr;
};

} // namespace kv::x11
