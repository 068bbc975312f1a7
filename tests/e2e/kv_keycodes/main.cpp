// A plain X client that takes a key's position for its meaning, as browsers and many X programs
// do: a key on a character position gives its character; a key anywhere else is the key that a
// keyboard has there (Escape, Left Alt, F1, ...), whatever symbol the keymap puts on it. A
// symbol that does not belong to the position it came from is refused and logged.
//
//   kv_keycodes --title T --out FILE
//
// Each key press appends one line to FILE at once: "C <code point, hex>" a character (with
// "A" instead of "C" when Alt is held), "K <name>" a named key at its own position, "M <name>"
// a modifier key, "X <position> <keysym, hex>" a refused key.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr unsigned kEvdevOffset = 8;

bool isCharacterPosition(unsigned key)
{
    return (key >= 2 && key <= 13) || (key >= 16 && key <= 27) || (key >= 30 && key <= 41)
        || (key >= 43 && key <= 53) || key == 57 || key == 86;
}

struct Position {
    const char *name;
    KeySym keysym; // the one symbol that belongs there
    bool modifier;
};

const std::map<unsigned, Position> kPositions = {
    {1, {"Escape", XK_Escape, false}},         {14, {"Backspace", XK_BackSpace, false}},
    {15, {"Tab", XK_Tab, false}},              {28, {"Enter", XK_Return, false}},
    {29, {"ControlLeft", XK_Control_L, true}}, {42, {"ShiftLeft", XK_Shift_L, true}},
    {54, {"ShiftRight", XK_Shift_R, true}},    {56, {"AltLeft", XK_Alt_L, true}},
    {58, {"CapsLock", XK_Caps_Lock, true}},    {59, {"F1", XK_F1, false}},
    {60, {"F2", XK_F2, false}},                {61, {"F3", XK_F3, false}},
    {62, {"F4", XK_F4, false}},                {63, {"F5", XK_F5, false}},
    {64, {"F6", XK_F6, false}},                {65, {"F7", XK_F7, false}},
    {66, {"F8", XK_F8, false}},                {67, {"F9", XK_F9, false}},
    {68, {"F10", XK_F10, false}},              {69, {"NumLock", XK_Num_Lock, false}},
    {87, {"F11", XK_F11, false}},              {88, {"F12", XK_F12, false}},
    {97, {"ControlRight", XK_Control_R, true}}, {100, {"AltRight", XK_ISO_Level3_Shift, true}},
    {102, {"Home", XK_Home, false}},           {103, {"ArrowUp", XK_Up, false}},
    {104, {"PageUp", XK_Prior, false}},        {105, {"ArrowLeft", XK_Left, false}},
    {106, {"ArrowRight", XK_Right, false}},    {107, {"End", XK_End, false}},
    {108, {"ArrowDown", XK_Down, false}},      {109, {"PageDown", XK_Next, false}},
    {110, {"Insert", XK_Insert, false}},       {111, {"Delete", XK_Delete, false}},
    {125, {"MetaLeft", XK_Super_L, true}},     {138, {"Help", XK_Help, false}},
};

std::string describe(XKeyEvent &event)
{
    char buffer[32];
    KeySym keysym = NoSymbol;
    XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
    const unsigned key = event.keycode - kEvdevOffset;
    char line[96];
    if (isCharacterPosition(key)) {
        const std::uint32_t cp = xkb_keysym_to_utf32(std::uint32_t(keysym));
        if (cp >= 0x20) {
            std::snprintf(line, sizeof line, "%c %x", event.state & Mod1Mask ? 'A' : 'C', cp);
            return line;
        }
    } else if (const auto at = kPositions.find(key); at != kPositions.end()) {
        // An AltGr key that some layouts name Alt_R is still the modifier at that position.
        const bool belongs = at->second.keysym == keysym
            || (at->second.modifier && IsModifierKey(keysym));
        if (belongs) {
            std::snprintf(line, sizeof line, "%c %s", at->second.modifier ? 'M' : 'K',
                          at->second.name);
            return line;
        }
        std::snprintf(line, sizeof line, "X %s %lx", at->second.name, keysym);
        return line;
    }
    std::snprintf(line, sizeof line, "X key%u %lx", key, keysym);
    return line;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *title = "kv_keycodes";
    const char *out = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--title") == 0)
            title = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0)
            out = argv[i + 1];
    }
    Display *display = XOpenDisplay(nullptr);
    std::FILE *log = out ? std::fopen(out, "a") : nullptr;
    if (!display || !log) {
        std::fprintf(stderr, "kv_keycodes: no display or no --out file\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 400,
                                              200, 0, BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    XStoreName(display, window, title);
    XClassHint classHint {const_cast<char *>("kv_keycodes"), const_cast<char *>("kv_keycodes")};
    XSetClassHint(display, window, &classHint);
    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, window, &hints);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            std::fprintf(log, "%s\n", describe(event.xkey).c_str());
            std::fflush(log);
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == DestroyNotify) {
            break;
        }
    }
    std::fclose(log);
    XCloseDisplay(display);
    return 0;
}
