#include "core/platform/x11/WindowTree.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kv::x11 {

bool isNowhere(unsigned long window, unsigned long root)
{
    return window == None || window == PointerRoot || window == root;
}

unsigned long topLevel(Display *display, unsigned long window)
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

unsigned long clientWindow(Display *display, unsigned long window)
{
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

std::string windowClass(Display *display, unsigned long window)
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
    // An EWMH window manager names its check window on the root.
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

} // namespace kv::x11
