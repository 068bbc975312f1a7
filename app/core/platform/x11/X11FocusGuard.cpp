#include "core/platform/x11/X11FocusGuard.h"

#include "core/platform/OwnWindows.h"
#include "core/platform/x11/IgnoreXErrors.h"
#include "core/platform/x11/TitleReader.h"
#include "core/platform/x11/WindowTree.h"
#include "core/platform/x11/X11Connection.h"

#include <X11/Xlib.h>

namespace kv::x11 {

X11FocusGuard::X11FocusGuard(X11Connection &connection)
    : m_connection(connection)
{
}

void X11FocusGuard::remember()
{
    m_rememberedFocus = m_rememberedTop = m_rememberedClient = None;
    m_rememberedTitle.clear();
    m_noWindowFocused = m_ownWindowFocused = false;
    const auto answers = m_connection.askStartQuestions(true);
    if (!answers || !answers->extensions)
        return;
    m_noWindowFocused = answers->focusNowhere;
    if (m_noWindowFocused)
        return;
    m_rememberedFocus = answers->focus;
    m_rememberedTitle = answers->title;
}

void X11FocusGuard::resolve()
{
    // A remembered window without its top-level is still to be looked up.
    Display *display = m_rememberedFocus != None && m_rememberedTop == None
        ? m_connection.display()
        : nullptr;
    if (!display)
        return;
    IgnoreXErrors ignore;
    const Window top = topLevel(display, m_rememberedFocus);
    if (top == None) {
        // Closed since the start: no window the user may still be looking at is that one, so
        // the focus counts as lost wherever it is now.
        m_rememberedTop = m_rememberedFocus;
        return;
    }
    // Where the window manager parks the focus when no window has it.
    const Window client = clientWindow(display, top);
    if (windowManagerRuns(display) && client == None) {
        m_noWindowFocused = true;
        m_rememberedFocus = None;
        return;
    }
    m_rememberedTop = top;
    // Without a window manager the top-level is the client itself.
    m_rememberedClient = client != None ? client : top;
    m_ownWindowFocused = isKeyvaneWindow(windowClass(display, m_rememberedClient));
}

std::string X11FocusGuard::rememberedTitle()
{
    resolve();
    if (m_noWindowFocused || m_ownWindowFocused || m_rememberedFocus == None)
        return {};
    if (m_rememberedTitle.empty() && m_rememberedClient != None
        && m_rememberedClient != m_rememberedFocus) {
        IgnoreXErrors ignore;
        m_rememberedTitle = readTitle(m_connection.display(), m_rememberedClient);
    }
    return m_rememberedTitle;
}

bool X11FocusGuard::rememberedNoWindow()
{
    resolve();
    return m_noWindowFocused;
}

bool X11FocusGuard::rememberedOwnWindow()
{
    resolve();
    return m_ownWindowFocused;
}

bool X11FocusGuard::stillThere()
{
    resolve();
    // Only a looked-up window has a top-level, so the own connection is open.
    if (m_rememberedTop == None)
        return true;
    IgnoreXErrors ignore;
    return focusInRememberedTop();
}

bool X11FocusGuard::focusInRememberedTop()
{
    Display *display = m_connection.display();
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The window that had the focus at the start needs no walk up the tree (which costs a round
    // trip per level): the usual case between two strokes is one round trip.
    if (focus == m_rememberedFocus)
        return true;
    return !isNowhere(focus, DefaultRootWindow(display))
        && topLevel(display, focus) == m_rememberedTop;
}

void X11FocusGuard::restore()
{
    resolve();
    if (m_rememberedTop == None)
        return;
    IgnoreXErrors ignore;
    Display *display = m_connection.display();
    const Window root = DefaultRootWindow(display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (!isNowhere(focus, root) && clientWindow(display, topLevel(display, focus)) != None)
        return;
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, m_rememberedFocus, &attributes)
        || attributes.map_state != IsViewable)
        return;
    if (const Window client = clientWindow(display, m_rememberedTop)) {
        // Ask the window manager first, so it raises the window and tracks the focus change.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = client;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // request from a pager-like tool: always honoured
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XSetInputFocus(display, m_rememberedFocus, RevertToParent, CurrentTime);
    XSync(display, False);
}

} // namespace kv::x11
