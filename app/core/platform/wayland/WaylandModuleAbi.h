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

/* Asked before every stroke of a guarded send: nonzero while the window the keys are meant for
 * still has the keyboard focus. */
typedef int (*kv_wayland_still_there)(void *context);

/* What kv_wayland_module.sender_send answers: every stroke typed; the keys could not be typed
 * (part of them may have been); the guard said the focus moved, and the stroke it was asked
 * for and every later one were not typed. */
#define KV_WAYLAND_SENT_ALL 0
#define KV_WAYLAND_SENT_NOT_TAKEN 1
#define KV_WAYLAND_SENT_FOCUS_LOST 2

/* Handles made by the module; only it knows what is behind them. */
struct kv_wayland_connection;
struct kv_wayland_sender;
struct kv_wayland_guard;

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

    /* A connection to the compositor of `display` (NUL-terminated, "" for the default) of the
     * module's own, apart from the toolkit's, made at its first use: the guard's remember
     * (before any window of ours shows) or the first send. The sender and the guard opened on
     * it share it, so that the guard's look before a key and the key go over one connection,
     * in order. Null only when memory ran out. */
    struct kv_wayland_connection *(*connection_open)(const char *display);
    /* Gives the handle back; a sender or guard opened on it keeps the connection until it is
     * closed itself. Handles may be closed in any order. */
    void (*connection_close)(struct kv_wayland_connection *connection);

    /* The virtual keyboard's sender on the connection; null only when memory ran out. */
    struct kv_wayland_sender *(*sender_open)(struct kv_wayland_connection *connection);
    void (*sender_close)(struct kv_wayland_sender *sender);
    /* Returns 1 when keys can be typed; 0 otherwise, after handing `sink` the reason for the
     * unsupported-system window (UTF-8; may be empty). */
    int (*sender_available)(struct kv_wayland_sender *sender, kv_wayland_text_sink sink,
                            void *context);
    /* Once before the first key of a send, with the `count` keys texts the send may type
     * (texts[i] of lengths[i] bytes). Returns 1 when the send may go ahead; 0, after handing
     * `sink` a message for the user (UTF-8), when it cannot, nothing typed then. */
    int (*sender_begin)(struct kv_wayland_sender *sender, const char *const *texts,
                        const size_t *lengths, size_t count, kv_wayland_text_sink sink,
                        void *context);
    /* Types `length` bytes of keys in the keystroke notation (code-page bytes). When
     * `still_there` is not null, it is asked with `still_there_context` before every stroke,
     * and the first stroke where it says 0 ends the send. wait_for_held_keys 0: keys the user
     * still holds down are neither waited for nor released. Returns a KV_WAYLAND_SENT_ value. */
    int (*sender_send)(struct kv_wayland_sender *sender, const char *keys, size_t length,
                       int wait_for_held_keys, kv_wayland_still_there still_there,
                       void *still_there_context);
    /* Ends the send that sender_begin began. */
    void (*sender_end)(struct kv_wayland_sender *sender);

    /* The foreign-toplevel focus guard on the connection: the toplevel activated at remember
     * must be activated again. own_app_id (NUL-terminated): the app id of this program's own
     * windows, never where keys are meant to go. Null only when memory ran out. */
    struct kv_wayland_guard *(*guard_open)(struct kv_wayland_connection *connection,
                                           const char *own_app_id);
    void (*guard_close)(struct kv_wayland_guard *guard);
    /* Notes the toplevel activated now; notes nothing where the compositor cannot be reached
     * or has no foreign toplevel manager. */
    void (*guard_remember)(struct kv_wayland_guard *guard);
    /* 1 when the remembered toplevel is activated now, or nothing was remembered; 0 when it
     * is not or the connection broke. One round trip. */
    int (*guard_still_there)(struct kv_wayland_guard *guard);
    /* 1 when, at remember, no toplevel was activated. */
    int (*guard_remembered_no_window)(struct kv_wayland_guard *guard);
    /* 1 when, at remember, a window of a running Keyvane was activated. */
    int (*guard_remembered_own_window)(struct kv_wayland_guard *guard);
    /* Hands `sink` the remembered toplevel's title (UTF-8) as the compositor reported it then,
     * possibly empty. Private like a mail subject: never logged or shown. */
    void (*guard_remembered_title)(struct kv_wayland_guard *guard, kv_wayland_text_sink sink,
                                   void *context);
    /* Where no toplevel is activated now, activates the remembered one again. */
    void (*guard_restore)(struct kv_wayland_guard *guard);
};

/* The one export. Never returns null; the table lives as long as the module stays loaded. */
typedef const struct kv_wayland_module *(*kv_wayland_module_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
