/* The module's boundary compiles as plain C, and its version and size come first. */
#include "core/platform/wayland/WaylandModuleAbi.h"
_Static_assert(offsetof(struct kv_wayland_module, size) == 4, "the version, then the size");
