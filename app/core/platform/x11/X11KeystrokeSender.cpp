#include "core/platform/x11/X11KeystrokeSender.h"

#include "core/platform/OwnWindows.h"
#include "core/platform/x11/ClientBarrier.h"
#include "send/KeyNotation.h"
#include "core/platform/x11/KeyboardMap.h"
#include "core/platform/x11/SpareKeys.h"
#include "core/platform/x11/TitleReader.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace kv::x11
{

namespace
{

// Spare keys are lent for a run of strokes and taken back afterwards. A client reads the new
// map when it handles the server's notification, so it must have done so before the keys
// arrive, and must have read the keys before the map is restored, or it sees keys without
// symbols (or with the next run's). Where the focused client answers pings, both points are
// waited for exactly (bounded by kBarrierTimeout); elsewhere fixed pauses stand in, measured
// on a loaded two-core machine (20 ms before and 60 ms after were not always enough).
constexpr std::chrono::milliseconds kBarrierTimeout { 3000 };
constexpr std::chrono::milliseconds kMapSettle { 50 };
constexpr std::chrono::milliseconds kReadSettle { 150 };

using Clock = std::chrono::steady_clock;

// Windows and keycodes may vanish under us (a window closed while we look at it); Xlib's
// default reaction to such an error is to end the process.
class IgnoreXErrors
{
public:
    IgnoreXErrors()
        : m_previous(XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }))
    {
    }
    ~IgnoreXErrors() { XSetErrorHandler(m_previous); }
    IgnoreXErrors(const IgnoreXErrors &) = delete;
    IgnoreXErrors &operator=(const IgnoreXErrors &) = delete;

private:
    XErrorHandler m_previous;
};

struct PlannedStroke {
    KeyboardMap::Placement placement;
    KeySym borrowed = NoSymbol; // put on a spare key for this stroke
    bool alt = false;
};

bool needsPlainLocks(const std::vector<notation::Stroke> &strokes)
{
    // Named keys (keysyms 0xff00..0xffff) mean the same whatever the locks; characters do not.
    return std::any_of(strokes.begin(), strokes.end(), [](const notation::Stroke &stroke) {
        return stroke.alt || stroke.keysym < 0xff00 || stroke.keysym > 0xffff;
    });
}

// The XTest client library is loaded at the first keystroke rather than with the program:
// nothing before the first send needs it, and every library loaded at start delays the first
// window. Null when it cannot be loaded.
using FakeKeyEvent = decltype(&XTestFakeKeyEvent);
FakeKeyEvent fakeKeyEvent()
{
    static const FakeKeyEvent function = []() -> FakeKeyEvent {
        void *library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<FakeKeyEvent>(dlsym(library, "XTestFakeKeyEvent"))
                       : nullptr;
    }();
    return function;
}

void press(Display *display, KeyCode key, bool down)
{
    fakeKeyEvent()(display, key, down, 0);
}

void tap(Display *display, const KeyboardMap::Placement &placement, KeyCode altKey)
{
    std::vector<KeyCode> held = placement.modifiers;
    if (altKey != 0 && std::find(held.begin(), held.end(), altKey) == held.end())
        held.insert(held.begin(), altKey);
    for (KeyCode modifier : held)
        press(display, modifier, true);
    press(display, placement.key, true);
    press(display, placement.key, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        press(display, *it, false);
}

bool isNowhere(Window window, Window root)
{
    return window == None || window == PointerRoot || window == root;
}

bool hasExtension(xcb_connection_t *connection, xcb_query_extension_cookie_t cookie)
{
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->present;
}

template <std::size_t N>
xcb_query_extension_cookie_t queryExtension(xcb_connection_t *connection, const char (&name)[N])
{
    return xcb_query_extension(connection, N - 1, name);
}

Window topLevel(Display *display, Window window)
{
    Window current = window;
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return current;
        current = parent;
    }
}

Window clientWindow(Display *display, Window window)
{
    // The window the window manager manages: the one carrying WM_STATE, the top-level itself
    // or (under a reparenting manager) one of its children.
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const auto hasState = [&](Window candidate) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(display, candidate, wmState, 0, 0, False, AnyPropertyType, &type,
                           &format, &items, &after, &data);
        if (data)
            XFree(data);
        return type != None;
    };
    if (hasState(window))
        return window;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == None; ++i) {
            if (hasState(children[i]))
                found = children[i];
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The class part of a window's WM_CLASS; empty where it has none.
std::string windowClass(Display *display, Window window)
{
    XClassHint hint {};
    if (window == None || !XGetClassHint(display, window, &hint))
        return {};
    std::string name = hint.res_class ? hint.res_class : "";
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return name;
}

bool windowManagerRuns(Display *display)
{
    // An EWMH window manager names its check window on the root; with one running, every
    // application window it manages carries WM_STATE, and a focused window without it is the
    // manager's own (where it parks the focus when no window has it).
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                       &format, &items, &after, &data);
    if (data)
        XFree(data);
    return type == XA_WINDOW && items == 1;
}

} // namespace

struct X11KeystrokeSender::StartAnswers {
    bool extensions = false; // XTEST and XKEYBOARD
    Window focus = None;
    bool focusNowhere = true; // none, PointerRoot or a root window
    std::string title; // of the focused window itself
};

X11KeystrokeSender::X11KeystrokeSender(std::optional<std::string> display, xcb_connection_t *shared)
    : m_displayName(std::move(display))
    , m_shared(m_displayName ? shared : nullptr)
{
}

X11KeystrokeSender::~X11KeystrokeSender()
{
    if (m_display)
        XCloseDisplay(m_display);
}

Display *X11KeystrokeSender::display()
{
    if (!m_opened && m_displayName) {
        m_opened = true;
        m_display = XOpenDisplay(m_displayName->empty() ? nullptr : m_displayName->c_str());
    }
    return m_display;
}

std::optional<X11KeystrokeSender::StartAnswers> X11KeystrokeSender::askStartQuestions(bool withTitle)
{
    if (!m_displayName)
        return std::nullopt;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> own(
        m_shared ? nullptr
                 : xcb_connect(m_displayName->empty() ? nullptr : m_displayName->c_str(), nullptr),
        &xcb_disconnect);
    xcb_connection_t *const connection = m_shared ? m_shared : own.get();
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    // All asked before any answer is read: one round trip (the title's atoms with them; the
    // title itself is one more).
    const auto xtest = queryExtension(connection, "XTEST");
    const auto xkb = queryExtension(connection, "XKEYBOARD");
    const auto focusCookie = xcb_get_input_focus(connection);
    std::optional<TitleQuestion> title;
    if (withTitle)
        title.emplace(connection);
    StartAnswers answers;
    answers.extensions = hasExtension(connection, xtest) && hasExtension(connection, xkb);
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, focusCookie, nullptr), &std::free);
    if (!focus)
        return answers;
    answers.focus = focus->focus;
    answers.focusNowhere = focus->focus == XCB_NONE || focus->focus == PointerRoot;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen))
        answers.focusNowhere = answers.focusNowhere || focus->focus == screen.data->root;
    if (withTitle && !answers.focusNowhere)
        answers.title = title->ask(focus->focus);
    return answers;
}

bool X11KeystrokeSender::available()
{
    if (!m_available) {
        const auto answers = askStartQuestions(false);
        m_available = answers && answers->extensions;
    }
    return *m_available;
}

bool X11KeystrokeSender::sendKeys(std::string_view keys)
{
    return send(keys, true);
}

bool X11KeystrokeSender::sendKeysNow(std::string_view keys)
{
    return send(keys, false);
}

bool X11KeystrokeSender::send(std::string_view keys, bool waitForHeld)
{
    const auto strokes = notation::parseKeys(keys);
    if (!strokes)
        return false;
    if (strokes->empty())
        return true;
    m_stoppedForFocus = false;
    if (!available() || !display() || !fakeKeyEvent())
        return false;
    IgnoreXErrors guard;
    return typeStrokes(*strokes, waitForHeld);
}

void X11KeystrokeSender::waitForHeldKeys(const KeyboardMap &map)
{
    const std::vector<KeyCode> sensitive = map.sensitiveKeys();
    const auto deadline = Clock::now() + m_heldKeyTimeout;
    for (;;) {
        char down[32];
        XQueryKeymap(m_display, down);
        std::vector<KeyCode> held;
        for (KeyCode key : sensitive) {
            if (down[key / 8] & (1 << (key % 8)))
                held.push_back(key);
        }
        if (held.empty())
            return;
        if (Clock::now() >= deadline) {
            // Still held: release them for the server, so they cannot turn the typed
            // characters into shortcuts. The user's own release later is then a no-op.
            for (KeyCode key : held)
                press(m_display, key, false);
            XSync(m_display, False);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool X11KeystrokeSender::typeStrokes(const std::vector<notation::Stroke> &strokes, bool waitForHeld)
{
    KeyboardMap map(m_display);
    if (!map.isValid())
        return false;
    resolveFocus();
    // Nothing remembered (or no way to know): the keys go where the focus is.
    const bool guarded = m_focusGuarded && m_rememberedTop != None;

    // Plan every stroke first, so a text that cannot be typed is refused before any key moves.
    const std::vector<KeyCode> spare = map.spareKeys();
    std::vector<PlannedStroke> plan;
    plan.reserve(strokes.size());
    for (const notation::Stroke &stroke : strokes) {
        PlannedStroke planned { {}, NoSymbol, stroke.alt };
        auto placement = map.find(stroke.keysym);
        if (!placement && stroke.alternative != 0)
            placement = map.find(stroke.alternative);
        if (placement)
            planned.placement = *placement;
        else if (spare.empty())
            return false;
        else
            planned.borrowed = stroke.keysym;
        plan.push_back(planned);
    }
    const KeyCode altKey = map.modifierKey(XkbKeysymToModifiers(m_display, XK_Alt_L));
    if (altKey == 0 && std::any_of(plan.begin(), plan.end(), [](auto &p) { return p.alt; }))
        return false;

    if (waitForHeld)
        waitForHeldKeys(map);
    XkbStateRec state {};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    const unsigned locked = needsPlainLocks(strokes) ? state.locked_mods : 0;
    if (locked)
        XkbLockModifiers(m_display, XkbUseCoreKbd, locked, 0);
    if (needsPlainLocks(strokes) && state.latched_mods)
        XkbLatchModifiers(m_display, XkbUseCoreKbd, state.latched_mods, 0);

    // Runs of strokes share one borrowing of the spare keys: lend them all their symbols in
    // one update, let the map settle, type the run, give the clients time to read the keys
    // with that map, put the spare keys back. Within a run a keycode keeps its meaning, so a
    // client that reads the map late still reads the right one.
    SpareKeys lent(m_display);
    ClientBarrier client(m_display);
    const auto settle = [&](std::chrono::milliseconds pause) {
        if (!client.wait(kBarrierTimeout))
            std::this_thread::sleep_for(pause);
    };
    std::size_t next = 0;
    while (next < plan.size()) {
        std::vector<std::pair<KeyCode, KeySym>> borrowed;
        std::size_t end = next;
        for (; end < plan.size(); ++end) {
            PlannedStroke &planned = plan[end];
            if (planned.borrowed == NoSymbol)
                continue;
            auto it = std::find_if(borrowed.begin(), borrowed.end(),
                [&](auto &pair) { return pair.second == planned.borrowed; });
            if (it == borrowed.end()) {
                if (borrowed.size() == spare.size())
                    break;
                borrowed.emplace_back(spare[borrowed.size()], planned.borrowed);
                it = borrowed.end() - 1;
            }
            planned.placement = KeyboardMap::Placement { it->first, {} };
        }
        if (!borrowed.empty()) {
            if (!lent.borrow(borrowed))
                break;
            settle(kMapSettle);
        }
        for (std::size_t i = next; i < end && !m_stoppedForFocus; ++i) {
            // The server takes no other client's request between the look at the focus and
            // the key: the key reaches the window that was looked at (one round trip).
            if (guarded)
                XGrabServer(m_display);
            m_stoppedForFocus = guarded && !focusInRememberedTop();
            if (!m_stoppedForFocus)
                tap(m_display, plan[i].placement, plan[i].alt ? altKey : 0);
            // Waiting for the server lets other clients in before the next grab (a focus
            // change among them): in one flush with it, they would wait until the text is done.
            if (guarded) {
                XUngrabServer(m_display);
                XSync(m_display, False);
            }
        }
        XSync(m_display, False);
        if (!borrowed.empty()) {
            settle(kReadSettle);
            lent.restore();
        }
        next = m_stoppedForFocus ? plan.size() : end;
    }

    if (locked)
        XkbLockModifiers(m_display, XkbUseCoreKbd, locked, locked);
    XSync(m_display, False);
    return !m_stoppedForFocus;
}

void X11KeystrokeSender::rememberFocus()
{
    m_rememberedFocus = m_rememberedTop = m_rememberedClient = None;
    m_rememberedTitle.clear();
    m_noWindowFocused = m_ownWindowFocused = false;
    const auto answers = askStartQuestions(true);
    m_available = answers && answers->extensions;
    if (!*m_available)
        return;
    m_noWindowFocused = answers->focusNowhere;
    if (m_noWindowFocused)
        return;
    m_rememberedFocus = answers->focus;
    m_rememberedTitle = answers->title;
}

std::string X11KeystrokeSender::rememberedTitle()
{
    resolveFocus();
    if (m_noWindowFocused || m_ownWindowFocused || m_rememberedFocus == None)
        return {};
    if (m_rememberedTitle.empty() && m_rememberedClient != None
        && m_rememberedClient != m_rememberedFocus) {
        IgnoreXErrors guard;
        m_rememberedTitle = readTitle(m_display, m_rememberedClient);
    }
    return m_rememberedTitle;
}

void X11KeystrokeSender::resolveFocus()
{
    // A remembered window without its top-level is still to be looked up.
    if (m_rememberedFocus == None || m_rememberedTop != None || !display())
        return;
    IgnoreXErrors guard;
    const Window top = topLevel(m_display, m_rememberedFocus);
    if (top == None) {
        // Closed since the start: no window the user may still be looking at is that one, so
        // the focus counts as lost wherever it is now.
        m_rememberedTop = m_rememberedFocus;
        return;
    }
    // Where the window manager parks the focus when no window has it.
    const Window client = clientWindow(m_display, top);
    if (windowManagerRuns(m_display) && client == None) {
        m_noWindowFocused = true;
        m_rememberedFocus = None;
        return;
    }
    m_rememberedTop = top;
    // Without a window manager the top-level is the client itself.
    m_rememberedClient = client != None ? client : top;
    m_ownWindowFocused = isKeyvaneWindow(windowClass(m_display, m_rememberedClient));
}

bool X11KeystrokeSender::rememberedNoWindow()
{
    resolveFocus();
    return m_noWindowFocused;
}

bool X11KeystrokeSender::rememberedOwnWindow()
{
    resolveFocus();
    return m_ownWindowFocused;
}

bool X11KeystrokeSender::focusIsRemembered()
{
    resolveFocus();
    // Only a looked-up window has a top-level, so the sender's connection is open.
    if (m_rememberedTop == None)
        return true;
    IgnoreXErrors guard;
    return focusInRememberedTop();
}

bool X11KeystrokeSender::focusInRememberedTop()
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // The window that had the focus at the start needs no walk up the tree (which costs a round
    // trip per level): the usual case between two strokes is one round trip.
    if (focus == m_rememberedFocus)
        return true;
    return !isNowhere(focus, DefaultRootWindow(m_display))
        && topLevel(m_display, focus) == m_rememberedTop;
}

void X11KeystrokeSender::restoreFocus()
{
    resolveFocus();
    if (m_rememberedTop == None)
        return;
    IgnoreXErrors guard;
    const Window root = DefaultRootWindow(m_display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // Only where the focus fell to no application window (none, the root, or a window manager
    // helper that manages no client): never take it from a window the user chose.
    if (!isNowhere(focus, root) && clientWindow(m_display, topLevel(m_display, focus)) != None)
        return;
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(m_display, m_rememberedFocus, &attributes)
        || attributes.map_state != IsViewable)
        return;
    if (const Window client = clientWindow(m_display, m_rememberedTop)) {
        // Ask the window manager first, so it raises the window and tracks the focus change.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = client;
        event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // request from a pager-like tool: always honoured
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(
            m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XSetInputFocus(m_display, m_rememberedFocus, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

} // namespace kv::x11
