#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <utility>
#include <vector>

namespace kv::x11
{

// Lends free keycodes a symbol for a while: the symbol goes on both levels, so Shift and the
// like cannot change it. All keys of one borrowing change in a single keymap update (one
// notification for the clients to act on), and restore() puts back exactly what was there.
class SpareKeys
{
public:
    explicit SpareKeys(Display *display)
        : m_display(display)
    {
    }
    ~SpareKeys() { restore(); }
    SpareKeys(const SpareKeys &) = delete;
    SpareKeys &operator=(const SpareKeys &) = delete;

    // Puts each symbol on its keycode. False when the server's map could not be read.
    bool borrow(const std::vector<std::pair<KeyCode, KeySym>> &keys);
    // Gives the borrowed keycodes their former (empty) definition back.
    void restore();
    bool isBorrowing() const { return m_xkb != nullptr; }

private:
    void send(KeyCode first, KeyCode last);

    Display *m_display;
    XkbDescPtr m_xkb = nullptr;
    std::vector<std::pair<KeyCode, XkbSymMapRec>> m_saved;
};

} // namespace kv::x11
