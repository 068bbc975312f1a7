#include "core/platform/x11/X11KeystrokeSender.h"

#include "core/platform/FocusGuard.h"
#include "core/platform/x11/ClientBarrier.h"
#include "core/platform/x11/IgnoreXErrors.h"
#include "core/platform/x11/KeyboardMap.h"
#include "core/platform/x11/SpareKeys.h"
#include "core/platform/x11/StrokePlan.h"
#include "core/platform/x11/X11Connection.h"
#include "send/KeyNotation.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <thread>

namespace kv::x11 {

namespace {

// Spare keys are lent for a run of strokes and taken back afterwards. A client reads the new
// map when it handles the server's notification, so it must have done so before the keys
// arrive, and must have read the keys before the map is restored, or it sees keys without
// symbols (or with the next run's). Where the focused client answers pings, both points are
// waited for exactly (bounded by kBarrierTimeout); elsewhere fixed pauses stand in, measured
// on a loaded two-core machine (20 ms before and 60 ms after were not always enough).
constexpr std::chrono::milliseconds kBarrierTimeout {3000};
constexpr std::chrono::milliseconds kMapSettle {50};
constexpr std::chrono::milliseconds kReadSettle {150};

using Clock = std::chrono::steady_clock;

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

// Locked and latched modifiers are let go for characters (so Caps Lock cannot change a
// letter's case) and the locks put back afterwards.
class PlainLocks {
public:
    PlainLocks(Display *display, bool needed)
        : m_display(display)
    {
        if (!needed)
            return;
        XkbStateRec state {};
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        m_locked = state.locked_mods;
        if (m_locked)
            XkbLockModifiers(m_display, XkbUseCoreKbd, m_locked, 0);
        if (state.latched_mods)
            XkbLatchModifiers(m_display, XkbUseCoreKbd, state.latched_mods, 0);
    }
    ~PlainLocks()
    {
        if (m_locked)
            XkbLockModifiers(m_display, XkbUseCoreKbd, m_locked, m_locked);
        XSync(m_display, False);
    }
    PlainLocks(const PlainLocks &) = delete;
    PlainLocks &operator=(const PlainLocks &) = delete;

private:
    Display *m_display;
    unsigned m_locked = 0;
};

} // namespace

X11KeystrokeSender::X11KeystrokeSender(X11Connection &connection)
    : m_connection(connection)
{
}

KeystrokeSender::Availability X11KeystrokeSender::available()
{
    return {m_connection.available(), {}};
}

KeystrokeSender::Sent X11KeystrokeSender::send(std::string_view keys, const Options &options)
{
    const auto strokes = notation::parseKeys(keys);
    if (!strokes)
        return Sent::NotTaken;
    if (strokes->empty())
        return Sent::All;
    if (!m_connection.available() || !m_connection.display() || !fakeKeyEvent())
        return Sent::NotTaken;
    IgnoreXErrors ignore;
    return typeStrokes(*strokes, options);
}

void X11KeystrokeSender::waitForHeldKeys(const KeyboardMap &map)
{
    Display *display = m_connection.display();
    const std::vector<KeyCode> sensitive = map.sensitiveKeys();
    const auto deadline = Clock::now() + m_heldKeyTimeout;
    for (;;) {
        char down[32];
        XQueryKeymap(display, down);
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
                press(display, key, false);
            XSync(display, False);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

KeystrokeSender::Sent X11KeystrokeSender::typeStrokes(const std::vector<notation::Stroke> &strokes,
                                                      const Options &options)
{
    Display *display = m_connection.display();
    KeyboardMap map(display);
    if (!map.isValid())
        return Sent::NotTaken;
    const KeyCode altKey = map.modifierKey(XkbKeysymToModifiers(display, XK_Alt_L));
    // Every stroke is planned first, so a text that cannot be typed is refused before any key
    // moves.
    auto plan = StrokePlan::make(map, strokes, altKey);
    if (!plan)
        return Sent::NotTaken;
    if (options.waitForHeldKeys)
        waitForHeldKeys(map);
    const PlainLocks locks(display, needsPlainLocks(strokes));
    return typeRuns(*plan, altKey, options.guard);
}

KeystrokeSender::Sent X11KeystrokeSender::typeRuns(StrokePlan &plan, unsigned char altKey,
                                                   FocusGuard *guard)
{
    // Each run: lend the spare keys all its symbols in one update, let the map settle, type
    // the run, give the clients time to read the keys with that map, put the spare keys back.
    Display *display = m_connection.display();
    SpareKeys lent(display);
    ClientBarrier client(display);
    const auto settle = [&](std::chrono::milliseconds pause) {
        if (!client.wait(kBarrierTimeout))
            std::this_thread::sleep_for(pause);
    };
    bool focusLost = false;
    for (std::size_t next = 0; next < plan.size() && !focusLost;) {
        const StrokePlan::Run run = plan.runFrom(next);
        if (!run.borrowed.empty()) {
            // The map could not be changed: the run's strokes would type other symbols.
            if (!lent.borrow(run.borrowed))
                return Sent::NotTaken;
            settle(kMapSettle);
        }
        for (std::size_t i = run.begin; i < run.end && !focusLost; ++i) {
            // The server takes no other client's request between the look at the focus and
            // the key: the key reaches the window that was looked at (one round trip).
            if (guard)
                XGrabServer(display);
            focusLost = guard && !guard->stillThere();
            if (!focusLost)
                tap(display, plan[i].placement, plan[i].alt ? altKey : 0);
            // Waiting for the server lets other clients in before the next grab (a focus
            // change among them): in one flush with it, they would wait until the text is done.
            if (guard) {
                XUngrabServer(display);
                XSync(display, False);
            }
        }
        XSync(display, False);
        if (!run.borrowed.empty()) {
            settle(kReadSettle);
            lent.restore();
        }
        next = run.end;
    }
    return focusLost ? Sent::FocusLost : Sent::All;
}

} // namespace kv::x11
