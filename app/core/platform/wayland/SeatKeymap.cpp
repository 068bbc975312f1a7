/*
 * Fetches the compositor's current keymap in one blocking call over a Wayland connection that is
 * closed again on return. SeatKeymap::read makes up to three roundtrips, each supplying what the
 * next step needs: the registry yields a seat, the seat its capabilities, the keyboard its keymap.
 * The handlers leave their findings in one Reading on the stack of read, whose result stays empty
 * until a usable keymap arrives.
 */
#include "core/platform/wayland/SeatKeymap.h"

#include "core/platform/posix/UniqueFd.h"

#include <wayland-client.h>

#include <cstring>
#include <memory>
#include <sys/mman.h>

namespace kv::wayland {

namespace {

struct Reading {
    wl_seat *seat = nullptr;
    std::uint32_t capabilities = 0;
    bool capabilitiesKnown = false;
    std::optional<SeatKeymap> result;
};

void onGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
              std::uint32_t version)
{
    auto *reading = static_cast<Reading *>(data);
    // The first seat announced is the one used; later ones are ignored.
    if (reading->seat || std::strcmp(interface, wl_seat_interface.name) != 0)
        return;
    // Binding above the offered version is a protocol error, so an offer of 3 binds 3 and an offer
    // of 8 binds 5.
    reading->seat = static_cast<wl_seat *>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
}

void onGlobalRemove(void *, wl_registry *, std::uint32_t) { }

const wl_registry_listener kRegistry {onGlobal, onGlobalRemove};

void onCapabilities(void *data, wl_seat *, std::uint32_t capabilities)
{
    auto *reading = static_cast<Reading *>(data);
    reading->capabilities = capabilities;
    reading->capabilitiesKnown = true;
}

void onSeatName(void *, wl_seat *, const char *) { }

const wl_seat_listener kSeat {onCapabilities, onSeatName};

void onKeymap(void *data, wl_keyboard *, std::uint32_t format, int fd, std::uint32_t size)
{
    auto *reading = static_cast<Reading *>(data);
    // Takes the descriptor before any test, so the early returns close it too.
    const posix::UniqueFd owned(fd);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0)
        return;
    void *mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, owned.get(), 0);
    if (mapped == MAP_FAILED)
        return;
    // The size counts the closing NUL.
    std::string text(static_cast<const char *>(mapped), size);
    munmap(mapped, size);
    // The copy was made by length, so a text without a NUL is kept whole.
    if (const auto end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    reading->result = SeatKeymap {std::move(text), std::nullopt};
}

void onEnter(void *, wl_keyboard *, std::uint32_t, wl_surface *, wl_array *) { }
void onLeave(void *, wl_keyboard *, std::uint32_t, wl_surface *) { }
void onKey(void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { }

void onModifiers(void *data, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t, std::uint32_t group)
{
    auto *reading = static_cast<Reading *>(data);
    // The group has a place to go only once a keymap was accepted; until then it is dropped.
    if (reading->result)
        reading->result->layout = group;
}

void onRepeatInfo(void *, wl_keyboard *, std::int32_t, std::int32_t) { }

// The entries follow the protocol's event order. Events of no interest still need a handler,
// because libwayland aborts on a null one.
const wl_keyboard_listener kKeyboard {onKeymap, onEnter, onLeave, onKey, onModifiers, onRepeatInfo};

} // namespace

std::optional<SeatKeymap> SeatKeymap::read(const std::string &name)
{
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(
        wl_display_connect(name.empty() ? nullptr : name.c_str()), wl_display_disconnect);
    if (!display)
        return std::nullopt;
    Reading reading;
    wl_registry *registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &kRegistry, &reading);
    if (wl_display_roundtrip(display.get()) < 0 || !reading.seat) {
        wl_registry_destroy(registry);
        return std::nullopt;
    }
    // The listener goes on before the next dispatch, so the capabilities event sent in answer to
    // the bind is not lost.
    wl_seat_add_listener(reading.seat, &kSeat, &reading);
    wl_display_roundtrip(display.get());
    wl_keyboard *keyboard = nullptr;
    // Asking a seat that has never had a keyboard for one is a protocol error, which would end the
    // connection.
    if (reading.capabilitiesKnown && (reading.capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
        keyboard = wl_seat_get_keyboard(reading.seat);
        wl_keyboard_add_listener(keyboard, &kKeyboard, &reading);
        wl_display_roundtrip(display.get());
        wl_keyboard_release(keyboard);
    }
    wl_seat_release(reading.seat);
    wl_registry_destroy(registry);
    // Requests are buffered, so this sends the releases before the display's deleter disconnects.
    wl_display_flush(display.get());
    return reading.result;
}

} // namespace kv::wayland
