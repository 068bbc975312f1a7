/* A Wayland module whose table is not this program's, for the loader's tests: its version is
 * KV_TABLE_ABI and its size KV_TABLE_SIZE, and it has no entry a program could use. */
#include "core/platform/wayland/WaylandModuleAbi.h"

static const struct kv_wayland_module table = {.abi_version = KV_TABLE_ABI, .size = KV_TABLE_SIZE};

__attribute__((visibility("default"))) const struct kv_wayland_module *
kv_wayland_module_entry(void)
{
    return &table;
}
