#pragma once

#include <xcb/xcb.h>

#include <string>

typedef struct _XDisplay Display;

namespace kv::x11 {

// A window's title (UTF-8): _NET_WM_NAME, else WM_NAME (see titleText); empty where it has
// neither, or the window is gone. Through Xlib, on a connection that ignores X errors.
std::string readTitle(Display *display, unsigned long window);

// The same over xcb, asked beside other questions so that it costs one round trip of its own:
// the constructor asks for the atoms without waiting; ask() reads them and asks for both
// properties at once.
class TitleQuestion {
public:
    explicit TitleQuestion(xcb_connection_t *connection);
    ~TitleQuestion();
    TitleQuestion(const TitleQuestion &) = delete;
    TitleQuestion &operator=(const TitleQuestion &) = delete;

    std::string ask(xcb_window_t window);

private:
    void readAtoms();

    xcb_connection_t *m_connection;
    xcb_intern_atom_cookie_t m_cookies[3];
    bool m_atomsRead = false;
    xcb_atom_t m_netName = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_compound = XCB_ATOM_NONE;
};

} // namespace kv::x11
