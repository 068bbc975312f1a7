/*
 * Asks a running listener, through the X server alone, what became of one entry file. Each pass of
 * queryStatus stamps the file, looks up the selection's owner, then reads and parses the status
 * property; an answer counts only when owner, file name and stamp all match. report turns the
 * match into a message and an exit code. Without a match the loop waits briefly and tries again
 * until the deadline.
 */
#include "StatusQuery.h"

#include "HotkeyStatus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include <poll.h>

namespace kv::hotkey {

namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::string> readProperty(Display *display, Window root, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    // The length 1 << 20 counts four-byte units, so one request reads up to 4 MiB. A property that
    // is not set leaves data null.
    if (XGetWindowProperty(display, root, property, 0, 1 << 20, False, AnyPropertyType, &type,
            &format, &count, &remaining, &data)
            != Success
        || data == nullptr)
        return std::nullopt;
    std::string text;
    // count is a number of items, which equals bytes only in format 8. Any other format gives
    // empty text, which parseStatus refuses.
    if (format == 8)
        text.assign(reinterpret_cast<const char *>(data), count);
    XFree(data);
    return text;
}

int report(const std::string &fileName, const EntryStatus &entry)
{
    const std::string key = describeKey(entry.key);
    const char *name = fileName.c_str();
    switch (entry.state) {
    case State::Grabbed:
        std::printf("%s starts %s.\n", key.c_str(), name);
        return kHotkeyReady;
    case State::Busy:
        std::fprintf(stderr,
            "The hotkey %s of %s cannot be used: another program already uses this key "
            "combination.\n",
            key.c_str(), name);
        return kHotkeyUnavailable;
    case State::Taken:
        std::fprintf(stderr, "The hotkey %s of %s cannot be used: it already starts %s.\n",
            key.c_str(), name, entry.detail.c_str());
        return kHotkeyUnavailable;
    case State::NotOnKeyboard:
        std::fprintf(stderr,
            "The hotkey %s of %s cannot be used: the keyboard layout has no such key.\n",
            key.c_str(), name);
        return kHotkeyUnavailable;
    case State::NoHotkey:
        std::fprintf(stderr, "%s has no hotkey.\n", name);
        return kNoHotkey;
    case State::Invalid: break;
    }
    if (!entry.detail.empty())
        std::fprintf(stderr, "%s cannot be started: %s.\n", name, entry.detail.c_str());
    else
        std::fprintf(stderr, "%s is not a program entry that can be started.\n", name);
    return kNoHotkey;
}

} // namespace

int queryStatus(const std::string &folder, const std::string &fileName, int timeoutMs)
{
    // The name is appended to folder, so a slash in it could lead to a file elsewhere.
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        std::fprintf(stderr, "%s is not an entry file name.\n", fileName.c_str());
        return kNoHotkey;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("No X display to ask for the hotkey listener (is DISPLAY set?).\n", stderr);
        return kNoListener;
    }
    const Window root = DefaultRootWindow(display);
    const Atom selection = XInternAtom(display, selectionName(DefaultScreen(display)).c_str(), False);
    const Atom property = XInternAtom(display, kStatusProperty, False);
    // Selected before the first read, so that a report published during a later poll ends that
    // poll early.
    XSelectInput(display, root, PropertyChangeMask);

    const std::string path = folder + "/" + fileName;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool listenerSeen = false;
    int result = -1;
    while (result < 0) {
        // Taken anew on each pass: a file rewritten during the wait must match in its new form,
        // and a file that disappears ends the wait at once.
        const auto stamp = fileStamp(path);
        if (!stamp) {
            std::fprintf(stderr, "%s does not exist in %s.\n", fileName.c_str(), folder.c_str());
            result = kNoHotkey;
            break;
        }
        const Window owner = XGetSelectionOwner(display, selection);
        // Stays true once a listener was seen, even if it has gone since, and picks the message at
        // the timeout.
        listenerSeen = listenerSeen || owner != None;
        const auto text = owner == None ? std::nullopt : readProperty(display, root, property);
        const auto status = text ? parseStatus(*text) : std::nullopt;
        // A root-window property outlives the client that wrote it, so the text may come from an
        // earlier listener. Comparing its owner with the present one discards such a leftover.
        if (status && status->owner == owner)
            for (const auto &entry : status->entries)
                if (entry.fileName == fileName && entry.stamp == *stamp)
                    result = report(fileName, entry);
        if (result >= 0)
            break;

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Checked after the query, so a timeout of 0 still asks once.
        if (left.count() <= 0) {
            if (listenerSeen)
                std::fprintf(stderr, "The hotkey listener did not take up %s within %d ms.\n",
                    fileName.c_str(), timeoutMs);
            else
                std::fputs("No hotkey listener runs on this display.\n", stderr);
            result = kNoListener;
            break;
        }
        // Property changes wake us at once; the owner's arrival is polled.
        while (XPending(display) > 0) {
            // The content does not matter, since the next pass reads the property again. Events
            // left unread on the connection would make poll return at once and the loop spin.
            XEvent event;
            XNextEvent(display, &event);
        }
        // The wait is the time left, at most 50 ms: with 20 ms left it is 20. The cap also covers
        // a change that arrived after the read and whose event was just drained.
        pollfd fd {ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
    XCloseDisplay(display);
    return result;
}

} // namespace kv::hotkey
