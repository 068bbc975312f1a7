/*
 * Picks the window to ping once, from the input focus at construction, then waits by sending it a
 * stamped ping and watching the root window for the answer. The root's event selection lasts from
 * constructor to destructor, and only when such a window was found. Waiting and destruction both
 * discard other events queued on the display connection.
 */
#include "core/platform/x11/ClientBarrier.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <thread>

namespace kv::x11
{

namespace
{

// None ends the climb: it is returned for a child of the root and for a failed query alike. The
// list of children is not used, but Xlib allocates it and it has to be freed.
Window parentOf(Display *display, Window window)
{
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    if (children)
        XFree(children);
    return parent == root ? None : parent;
}

bool listsProtocol(Display *display, Window window, Atom protocol)
{
    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == protocol;
    XFree(protocols);
    return found;
}

} // namespace

ClientBarrier::ClientBarrier(Display *display)
    : m_display(display)
    , m_root(DefaultRootWindow(display))
{
    m_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    m_ping = XInternAtom(display, "_NET_WM_PING", False);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focused window or the nearest ancestor that speaks the ping protocol (the client's
    // top-level window; the focus may sit on one of its children).
    for (Window window = focus; window != None && window != PointerRoot && window != m_root;
         window = parentOf(display, window)) {
        // The nearest match wins, so the climb stops at the first window that lists the ping.
        if (listsProtocol(display, window, m_ping)) {
            m_client = window;
            break;
        }
    }
    if (m_client != None)
        // Answers go to the root with StructureNotify (Qt) or SubstructureNotify (most others).
        XSelectInput(display, m_root, StructureNotifyMask | SubstructureNotifyMask);
}

ClientBarrier::~ClientBarrier()
{
    if (m_client != None) {
        XSelectInput(m_display, m_root, NoEventMask);
        XSync(m_display, True); // drop what the root selection brought in
    }
}

bool ClientBarrier::wait(std::chrono::milliseconds timeout)
{
    if (m_client == None)
        return false;
    // Shared by all barriers, so a late answer to an earlier ping is not taken for this one's.
    static unsigned long s_serial = 0;
    // The first call stamps 0x4B560001. The counter fills the low 16 bits, so stamps repeat after
    // 65536 calls.
    const long stamp = long(0x4B560000UL | (++s_serial & 0xFFFF));
    XEvent ping {};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = m_client;
    ping.xclient.message_type = m_protocols;
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = long(m_ping);
    ping.xclient.data.l[1] = stamp;
    ping.xclient.data.l[2] = long(m_client);
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(m_display, m_client, False, NoEventMask, &ping);
    XFlush(m_display);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls instead of blocking in XNextEvent, which would sleep past the deadline if no event
    // came. With a zero timeout the ping is sent but no answer is read.
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_protocols
                && Atom(event.xclient.data.l[0]) == m_ping && event.xclient.data.l[1] == stamp)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace kv::x11
