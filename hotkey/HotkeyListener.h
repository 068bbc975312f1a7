#pragma once

#include "EntryScan.h"
#include "HotkeyStatus.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv::hotkey {

// The resident listener of one X display: grabs the Ctrl+Alt hotkeys of the desktop entries in
// one folder on the root window, follows the folder through inotify, and starts an entry's
// program when its key is pressed. Blocks in poll between events; uses no CPU while idle.
class HotkeyListener {
public:
    explicit HotkeyListener(std::filesystem::path folder);
    ~HotkeyListener();
    HotkeyListener(const HotkeyListener &) = delete;
    HotkeyListener &operator=(const HotkeyListener &) = delete;

    // Serves until the display goes away or another listener replaces this one; returns the
    // process exit code (0 also when another listener already serves the display).
    int run();

private:
    bool openDisplay();
    bool claimDisplay();
    void readModifiers();
    bool watchFolder();
    void rescan();
    void grabKeys(const std::map<unsigned, std::string> &wanted);
    bool grab(unsigned keycode);
    void ungrab(unsigned keycode);
    void publish(const ScanReport &status);
    void handleEvent(XEvent &event);
    void drainInotify();

    std::filesystem::path m_folder;
    Display *m_display = nullptr;
    Window m_root = 0;
    Window m_owner = 0;          // owns the selection, keeps us single per display
    Atom m_selection = 0;
    Atom m_statusProperty = 0;
    unsigned m_altMask = Mod1Mask;
    unsigned m_numLockMask = 0;
    int m_inotify = -1;
    int m_watch = -1;
    std::set<unsigned> m_grabbed;                  // keycodes held by us
    std::map<unsigned, std::vector<std::string>> m_programs; // keycode -> what it starts
    std::map<unsigned, std::string> m_entryOfKey;  // keycode -> entry file name
    std::set<std::string> m_reported;              // "entry\tkey" already told as unavailable
    unsigned m_keyDown = 0; // the hotkey being held (auto-repeat guard)
    Time m_lastPress = 0;   // server time of its last press or repeat
};

} // namespace kv::hotkey
