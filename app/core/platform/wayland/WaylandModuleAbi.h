/* The whole boundary between Keyvane and its Wayland module, libkvwayland.so, in plain C: the
 * program and the module may come from different builds, and nothing a compiler lays out its
 * own way (a class, a string, a vtable) may cross between them. Only opaque handles, texts as
 * pointer and length, plain integers and callbacks do.
 *
 * The module exports one function, kv_wayland_module_entry, which returns its table. The
 * program uses no entry of a table unless abi_version is the program's KV_WAYLAND_MODULE_ABI and
 * size is at least the program's sizeof(struct kv_wayland_module): entries are only ever added
 * at the end, and any other change to the table (an entry's meaning, its arguments, their
 * order) takes a new version.
 *
 * Texts handed to the module are UTF-8 (display names, app ids) or the keystroke notation's
 * code-page bytes, never needing a closing NUL unless said. Texts the module hands back go
 * through a kv_wayland_text_sink during the call; the caller copies what it keeps.
 */
#ifndef KV_WAYLAND_MODULE_ABI_H
#define KV_WAYLAND_MODULE_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KV_WAYLAND_MODULE_ABI 1u
#define KV_WAYLAND_MODULE_ENTRY "kv_wayland_module_entry"

/* Bits of kv_wayland_module.globals' answer: the globals this program's Wayland code uses. */
#define KV_WAYLAND_OFFERS_VIRTUAL_KEYBOARD 0x1u
#define KV_WAYLAND_OFFERS_FOREIGN_TOPLEVELS 0x2u

/* Receives a text of `length` bytes, valid only during the call. */
typedef void (*kv_wayland_text_sink)(void *context, const char *text, size_t length);

struct kv_wayland_module {
    /* KV_WAYLAND_MODULE_ABI of the module's build. */
    uint32_t abi_version;
    /* sizeof(struct kv_wayland_module) in the module's build. */
    uint32_t size;

    /* Asks the compositor of `display` (a NUL-terminated name, "" for the client library's
     * default) which globals it offers, in one round trip with a bounded wait; *offered gets
     * the KV_WAYLAND_OFFERS_* bits. Returns 0 when the display cannot be reached or does not
     * answer in time, 1 when it answered. */
    int (*globals)(const char *display, uint32_t *offered);

    /* Reads the keymap the compositor of `display` hands its clients now, over a short
     * connection of its own: the keymap's XKB text goes to `sink` once, and *layout_known is
     * set to 1 with *layout the layout in effect when the compositor said it (0 otherwise).
     * Returns 0, having called nothing, when there is no such display, no keyboard on its
     * seat, or no keymap in XKB's text form. */
    int (*read_keymap)(const char *display, kv_wayland_text_sink sink, void *context,
                       uint32_t *layout, int *layout_known);
};

/* The one export. Never returns null; the table lives as long as the module stays loaded. */
typedef const struct kv_wayland_module *(*kv_wayland_module_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
