/*
 * Grabs Ctrl+Alt+key on the X display for the desktop entries of one folder and starts an entry's
 * program when its key is pressed. run claims the display, reads the modifiers, watches the folder
 * and scans it once, then waits on the X connection and inotify together. A change of the folder
 * or the keyboard map leads to rescan, which picks the keycodes, brings the grabs in line and
 * publishes the result on the root window. Presses are looked up in m_programs, which rescan fills
 * with grabbed keys only. The modifier masks must be known before the first grab and stay the same
 * until its release.
 */
#include "HotkeyListener.h"

#include "DesktopEntry.h"
#include "Launcher.h"
#include "SpecialFolders.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kv::hotkey {

namespace {

// Set by the error handler while grabs are checked synchronously.
bool g_grabRefused = false;

// Xlib reports errors after the request was sent, so a refused grab can reach grab only through
// the flag. Returning keeps the listener running, where Xlib's default handler would end the
// process.
int onXError(Display *, XErrorEvent *error)
{
    if (error->request_code == 33 /* X_GrabKey */ && error->error_code == BadAccess) {
        g_grabRefused = true;
        return 0;
    }
    std::fprintf(stderr, "kvhotkey: X error %d on request %d\n", error->error_code,
        error->request_code);
    return 0;
}

// The display is gone: the session ended. Nothing is left to clean up on the server.
int onXIOError(Display *)
{
    std::fputs("kvhotkey: display closed, exiting\n", stderr);
    // Xlib would end the process anyway once this handler returned; _exit does so with status 0
    // and runs no exit handlers.
    _exit(0);
}

// The keysym of one character: Latin-1 characters are their own keysym, others Unicode ones.
KeySym keysymOf(const std::string &character)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(character.data());
    // The byte count alone picks the branch, so the text must be one valid UTF-8 character. The
    // bytes C3 A9 give 3 << 6 | 0x29 = 0xE9, which is its own keysym; E2 82 AC give 0x20AC, which
    // becomes 0x010020AC. An empty text or one of more than 4 bytes gives NoSymbol.
    uint32_t code = 0;
    switch (character.size()) {
    case 1: code = bytes[0]; break;
    case 2: code = (bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu); break;
    case 3: code = (bytes[0] & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu); break;
    case 4:
        code = (bytes[0] & 0x07u) << 18 | (bytes[1] & 0x3Fu) << 12 | (bytes[2] & 0x3Fu) << 6
            | (bytes[3] & 0x3Fu);
        break;
    default: return NoSymbol;
    }
    if ((code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF))
        return code;
    return code < 0x20 ? NoSymbol : static_cast<KeySym>(0x01000000 | code);
}

// Longer than the server's auto-repeat delay and interval.
constexpr Time kRepeatGapMs = 1000;

// IN_CLOSE_WRITE catches a file once it is fully written and IN_MOVED_TO one renamed into place.
// IN_CREATE is needed for links, which are made without being written to. The two SELF events
// concern the folder itself.
constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE
    | IN_CREATE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

HotkeyListener::HotkeyListener(std::filesystem::path folder) : m_folder(std::move(folder)) {}

HotkeyListener::~HotkeyListener()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
    // Closing the connection also makes the server drop the key grabs and the window, and with it
    // the selection, so another listener can claim the display.
    if (m_display)
        XCloseDisplay(m_display);
}

int HotkeyListener::run()
{
    // The order matters: the claim comes before any grab, so a second listener leaves without
    // touching the keys, and the watch comes before the first scan, so a change made during that
    // scan still wakes the loop. The result is 1 when the display, the watch or poll fails, and 0
    // when another listener has the display.
    if (!openDisplay())
        return 1;
    if (!claimDisplay())
        return 0; // another listener serves this display and follows the folder itself
    std::signal(SIGCHLD, SIG_IGN); // started programs are never waited for
    readModifiers();
    if (!watchFolder())
        return 1;
    rescan();

    const int xfd = ConnectionNumber(m_display);
    for (;;) {
        // Xlib may have read events into its own queue already, where poll cannot see them, so the
        // queue is emptied before each wait.
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionClear && event.xselectionclear.window == m_owner)
                return 0; // replaced by another listener
            handleEvent(event);
        }
        // No request may stay in Xlib's output buffer while poll waits without a time limit.
        XFlush(m_display);
        pollfd fds[2] = {{xfd, POLLIN, 0}, {m_inotify, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("kvhotkey: poll");
            return 1;
        }
        if (fds[1].revents & POLLIN)
            drainInotify();
        if (fds[0].revents & (POLLHUP | POLLERR))
            onXIOError(m_display);
    }
}

bool HotkeyListener::openDisplay()
{
    // Both handlers hold for the whole process and are set before connecting, so they cover the
    // connection from its first request.
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        std::fputs("kvhotkey: cannot open the X display (is DISPLAY set?)\n", stderr);
        return false;
    }
    ::fcntl(ConnectionNumber(m_display), F_SETFD, FD_CLOEXEC);
    m_root = DefaultRootWindow(m_display);
    m_selection = XInternAtom(m_display, selectionName(DefaultScreen(m_display)).c_str(), False);
    m_statusProperty = XInternAtom(m_display, kStatusProperty, False);
    Bool detectable = False;
    // With this on, a held key sends repeated presses and a single release at the end. Otherwise
    // each repeat would come with its own release, which would clear m_keyDown and make every
    // repeat look like a new press.
    XkbSetDetectableAutoRepeat(m_display, True, &detectable);
    return true;
}

bool HotkeyListener::claimDisplay()
{
    // The window is never shown. It exists to own the selection, and its ID goes into the
    // published status as the owner.
    m_owner = XCreateSimpleWindow(m_display, m_root, -1, -1, 1, 1, 0, 0, 0);
    // Checking and taking the selection under a server grab makes the claim atomic.
    XGrabServer(m_display);
    const bool free = XGetSelectionOwner(m_display, m_selection) == None;
    if (free)
        XSetSelectionOwner(m_display, m_selection, m_owner, CurrentTime);
    XUngrabServer(m_display);
    XSync(m_display, False);
    // Asking again confirms that the server really gave the selection to this window.
    return free && XGetSelectionOwner(m_display, m_selection) == m_owner;
}

// Which modifier bits Alt and NumLock are on in the current map.
void HotkeyListener::readModifiers()
{
    m_altMask = 0;
    m_numLockMask = 0;
    XModifierKeymap *map = XGetModifierMapping(m_display);
    const KeyCode alt = XKeysymToKeycode(m_display, XK_Alt_L);
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    // The map holds 8 rows of max_keypermod keycodes, one row per modifier bit. Alt's keycode in
    // row 3 gives 1 << 3 = 8, which is Mod1Mask.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            // 0 marks an unused place in the map and is also what XKeysymToKeycode gives for a
            // keysym without a key. Without this test a missing Alt or NumLock would match every
            // unused place.
            if (code != 0 && code == alt)
                m_altMask |= 1u << modifier;
            if (code != 0 && code == numLock)
                m_numLockMask |= 1u << modifier;
        }
    XFreeModifiermap(map);
    // With no Alt bit the grabs would take plain Ctrl+key. NumLock needs no such default: a mask
    // of 0 only makes grab ask for the same combinations twice.
    if (m_altMask == 0)
        m_altMask = Mod1Mask;
}

bool HotkeyListener::watchFolder()
{
    // The descriptor is made once and kept when this is called again.
    if (m_inotify < 0)
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) {
        std::perror("kvhotkey: inotify");
        return false;
    }
    // The folder may not exist yet on a fresh account: it is the one entries are written to.
    if (const int error = shortcut::makeFolders(m_folder))
        std::fprintf(stderr, "kvhotkey: cannot create %s: %s\n", m_folder.c_str(), std::strerror(error));
    // A folder that could not be made is only reported above; whether it can be watched decides
    // the result.
    m_watch = inotify_add_watch(m_inotify, m_folder.c_str(), kWatchMask);
    if (m_watch < 0) {
        std::fprintf(stderr, "kvhotkey: cannot watch %s: %s\n", m_folder.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void HotkeyListener::drainInotify()
{
    // The bytes are read as inotify_event structures, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[16 * 1024];
    bool folderGone = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue ends the loop. A burst of changes is
        // taken in one go and costs a single rescan.
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                folderGone = true;
            // Events differ in length: the file name follows the fixed part, and len counts it
            // with its padding.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (folderGone) {
        inotify_rm_watch(m_inotify, m_watch);
        watchFolder();
    }
    rescan();
}

void HotkeyListener::rescan()
{
    const auto entries = scanEntries(m_folder);
    ScanReport status;
    status.owner = m_owner;
    std::map<unsigned, std::string> wanted; // keycode -> entry
    std::map<unsigned, std::vector<std::string>> programs;
    for (const auto &entry : entries) {
        EntryStatus line {entry.fileName, entry.stamp, entry.key, State::NoHotkey, {}};
        // This test comes before the key is looked at, so an entry that cannot be started never
        // keeps a key from one that can.
        if (entry.exec.empty()) {
            line.state = State::Invalid;
            line.detail = entry.problem;
        } else if (!entry.key.empty()) {
            // Clashes are found by keycode, not by character. Shift is not part of the grab, so
            // two characters on one key, such as 1 and ! on a US keyboard, cannot both be hotkeys,
            // and the entry first by file name wins.
            const KeySym symbol = keysymOf(entry.key);
            const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(m_display, symbol);
            if (code == 0) {
                line.state = State::NotOnKeyboard;
            } else if (const auto other = wanted.find(code); other != wanted.end()) {
                line.state = State::Taken;
                line.detail = other->second;
            } else {
                wanted[code] = entry.fileName;
                programs[code] = entry.exec;
                line.state = State::Grabbed; // until the grab says otherwise
            }
        }
        status.entries.push_back(std::move(line));
    }

    // Up to here Grabbed is only a wish; afterwards m_grabbed tells which keys the server really
    // gave. Both maps are rebuilt even when no grab changed, since an entry can keep its key and
    // get another command.
    grabKeys(wanted);
    m_programs.clear();
    m_entryOfKey.clear();
    for (const auto &[code, fileName] : wanted) {
        if (m_grabbed.count(code)) {
            m_programs[code] = programs[code];
            m_entryOfKey[code] = fileName;
            continue;
        }
        for (auto &line : status.entries)
            if (line.fileName == fileName)
                line.state = State::Busy;
    }

    // A problem is printed only if the last scan did not have it. The set is replaced rather than
    // added to, so a problem that goes away and comes back is printed again.
    std::set<std::string> reported;
    for (const auto &line : status.entries) {
        // An invalid entry without a reason, such as a folder named like an entry, is published
        // but not printed.
        if (line.state == State::Grabbed || line.state == State::NoHotkey
            || (line.state == State::Invalid && line.detail.empty()))
            continue;
        const std::string id = line.fileName + "\t" + line.key + "\t" + line.detail;
        reported.insert(id);
        if (m_reported.count(id))
            continue;
        const std::string key = describeKey(line.key);
        if (line.state == State::Busy)
            std::fprintf(stderr, "kvhotkey: %s of %s is held by another program\n", key.c_str(),
                line.fileName.c_str());
        else if (line.state == State::Invalid)
            std::fprintf(stderr, "kvhotkey: %s cannot be started: %s\n", line.fileName.c_str(),
                line.detail.c_str());
        else if (line.state == State::Taken)
            std::fprintf(stderr, "kvhotkey: %s of %s is already the hotkey of %s\n", key.c_str(),
                line.fileName.c_str(), line.detail.c_str());
        else
            std::fprintf(stderr, "kvhotkey: %s of %s has no key on this keyboard layout\n",
                key.c_str(), line.fileName.c_str());
    }
    m_reported = std::move(reported);
    publish(status);
}

void HotkeyListener::grabKeys(const std::map<unsigned, std::string> &wanted)
{
    // Keys that stay wanted are left alone, so they work on without a break. With 38 and 40 held
    // and 40 and 45 wanted, 38 is released, 40 stays and 45 is grabbed. A refused key is not
    // recorded, so the next rescan tries it again.
    for (auto it = m_grabbed.begin(); it != m_grabbed.end();) {
        if (wanted.count(*it)) {
            ++it;
            continue;
        }
        ungrab(*it);
        it = m_grabbed.erase(it);
    }
    for (const auto &[code, entry] : wanted)
        if (!m_grabbed.count(code) && grab(code))
            m_grabbed.insert(code);
}

// Grabs Ctrl+Alt+key with every Caps Lock / NumLock state; all or none.
bool HotkeyListener::grab(unsigned keycode)
{
    // X compares the modifier state exactly, lock bits included, so one grab would miss the key
    // while Caps Lock is on. With Alt on bit 8 and NumLock on bit 16, base is 4 | 8 = 12 and the
    // four grabs use 12, 14, 28 and 30.
    const unsigned base = ControlMask | m_altMask;
    const unsigned locks[] = {0, LockMask, m_numLockMask, LockMask | m_numLockMask};
    // This sync lets errors of earlier requests arrive before the flag is cleared; the one after
    // the loop makes the server answer all four grabs before the flag is read.
    XSync(m_display, False);
    g_grabRefused = false;
    for (const unsigned lock : locks)
        XGrabKey(m_display, static_cast<int>(keycode), base | lock, m_root, False, GrabModeAsync,
            GrabModeAsync);
    XSync(m_display, False);
    if (!g_grabRefused)
        return true;
    // Some of the four may have been granted. The release takes back only this client's grabs, not
    // those of the program that holds the key.
    ungrab(keycode);
    XSync(m_display, False);
    return false;
}

void HotkeyListener::ungrab(unsigned keycode)
{
    // The masks must still be those the grabs were made with, or the release would miss them.
    const unsigned base = ControlMask | m_altMask;
    const unsigned locks[] = {0, LockMask, m_numLockMask, LockMask | m_numLockMask};
    for (const unsigned lock : locks)
        XUngrabKey(m_display, static_cast<int>(keycode), base | lock, m_root);
}

void HotkeyListener::publish(const ScanReport &status)
{
    const std::string text = formatStatus(status);
    // The format 8 means single bytes, so the length counts bytes and not characters. Each report
    // replaces the former one whole.
    XChangeProperty(m_display, m_root, m_statusProperty, XInternAtom(m_display, "UTF8_STRING", False),
        8, PropModeReplace, reinterpret_cast<const unsigned char *>(text.data()),
        static_cast<int>(text.size()));
    XFlush(m_display);
}

void HotkeyListener::handleEvent(XEvent &event)
{
    switch (event.type) {
    case KeyPress: {
        const unsigned code = event.xkey.keycode;
        const auto program = m_programs.find(code);
        if (program == m_programs.end())
            return;
        // A held key repeats; a release we never saw (the grab changed while the key was
        // down) must not swallow the next real press, so a pause ends the hold as well.
        const bool repeat = code == m_keyDown && event.xkey.time - m_lastPress < kRepeatGapMs;
        // Repeats move the time on as well, so the gap runs from the latest press: a key held for
        // ten seconds that repeats every 30 ms starts its program once.
        m_keyDown = code;
        m_lastPress = event.xkey.time;
        if (repeat)
            return;
        if (const int error = startDetached(program->second))
            std::fprintf(stderr, "kvhotkey: cannot start %s for %s: %s\n",
                program->second.front().c_str(), m_entryOfKey[code].c_str(), std::strerror(error));
        return;
    }
    case KeyRelease:
        // Only the release of the held key ends the hold. X keycodes start at 8, so 0 matches no
        // key.
        if (event.xkey.keycode == m_keyDown)
            m_keyDown = 0;
        return;
    case MappingNotify:
        // The layout or the modifiers changed: keycodes mean other keys now.
        XRefreshKeyboardMapping(&event.xmapping);
        // The old grabs are released before readModifiers changes the masks they were made with.
        // Clearing m_grabbed makes the rescan grab each key anew, even one whose keycode stayed
        // the same.
        for (const unsigned code : m_grabbed)
            ungrab(code);
        m_grabbed.clear();
        readModifiers();
        rescan();
        return;
    default: return;
    }
}

} // namespace kv::hotkey
