// A Wayland module of the layout before its table, for the loader's tests: the compositor's
// globals under a name of their own, and no kv_wayland_module_entry.
extern "C" __attribute__((visibility("default"))) bool
kvWaylandGlobals(const char *, bool *virtualKeyboard, bool *foreignToplevels)
{
    *virtualKeyboard = true;
    *foreignToplevels = true;
    return true;
}
