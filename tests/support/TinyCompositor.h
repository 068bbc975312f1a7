/*
 * Runs a minimal Wayland server inside the test process so that a client can connect to it by
 * socket name. The constructor sets up the globals and the socket before the thread starts; from
 * then on the loop thread serves the display, until the destructor has joined it. A client that
 * binds the seat and asks for its keyboard is sent the keymap as a file descriptor, then the
 * layout if one is given.
 */
#pragma once

#include <wayland-server.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace kv::test {

// A compositor of the Wayland server library, run on its own thread: it offers wl_output, the
// globals named (by name only: a client that binds one gets nothing it can use), and, given a
// keymap, a seat whose keyboard hands every client that keymap and, given one, the layout in
// effect.
class TinyCompositor {
public:
    // An empty keymap means no seat is offered, and the layout is then not used.
    struct Offer {
        std::vector<std::string> globals;
        std::string keymap;
        std::optional<std::uint32_t> layout;
    };

    explicit TinyCompositor(Offer offer = {})
        : m_offer(std::move(offer))
        , m_display(wl_display_create())
    {
        wl_global_create(m_display, &wl_output_interface, 3, nullptr,
                         [](wl_client *, void *, uint32_t, uint32_t) {});
        for (const std::string &name : m_offer.globals) {
            // Each interface has its own allocation because libwayland keeps its address while the
            // vector may grow. Its name points into m_offer, which must not change afterwards.
            auto &interface = m_interfaces.emplace_back(std::make_unique<wl_interface>());
            *interface = wl_interface {name.c_str(), 1, 0, nullptr, 0, nullptr};
            wl_global_create(m_display, interface.get(), 1, nullptr,
                             [](wl_client *, void *, uint32_t, uint32_t) {});
        }
        if (!m_offer.keymap.empty())
            wl_global_create(m_display, &wl_seat_interface, 5, this, bindSeat);
        // Null when no socket could be made; socket() then returns an empty string.
        m_socket = wl_display_add_socket_auto(m_display);
        m_loop = std::thread([this] {
            wl_event_loop *loop = wl_display_get_event_loop(m_display);
            while (!m_stop) {
                wl_display_flush_clients(m_display);
                // Waits at most 20 ms for something to do, so a stop request is noticed soon even
                // without clients.
                wl_event_loop_dispatch(loop, 20);
            }
        });
    }
    ~TinyCompositor()
    {
        // The thread must have ended before the display is destroyed, as the loop still uses it.
        m_stop = true;
        m_loop.join();
        wl_display_destroy(m_display);
    }
    TinyCompositor(const TinyCompositor &) = delete;
    TinyCompositor &operator=(const TinyCompositor &) = delete;

    std::string socket() const { return m_socket ? m_socket : ""; }

private:
    static void destroy(wl_client *, wl_resource *resource) { wl_resource_destroy(resource); }
    static void noDevice(wl_client *, wl_resource *, uint32_t) { }

    static void getKeyboard(wl_client *client, wl_resource *seat, uint32_t id)
    {
        const auto *self = static_cast<TinyCompositor *>(wl_resource_get_user_data(seat));
        wl_resource *keyboard
            = wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(seat), id);
        // Static because libwayland keeps the pointer rather than a copy.
        static const struct wl_keyboard_interface kKeyboard {destroy};
        wl_resource_set_implementation(keyboard, &kKeyboard, nullptr, nullptr);
        const std::string &text = self->m_offer.keymap;
        const int fd = memfd_create("tiny-keymap", MFD_CLOEXEC);
        // The extra byte is the terminating zero, which the size sent to the client includes.
        if (fd < 0 || ::write(fd, text.c_str(), text.size() + 1) != ssize_t(text.size() + 1))
            return;
        wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                uint32_t(text.size() + 1));
        ::close(fd);
        // The layout is the zero-based group, so 1 selects the keymap's second layout; no
        // modifiers are held.
        if (self->m_offer.layout)
            wl_keyboard_send_modifiers(keyboard, 1, 0, 0, 0, *self->m_offer.layout);
    }

    static void bindSeat(wl_client *client, void *data, uint32_t version, uint32_t id)
    {
        wl_resource *seat = wl_resource_create(client, &wl_seat_interface, int(version), id);
        static const struct wl_seat_interface kSeat {noDevice, getKeyboard, noDevice, destroy};
        wl_resource_set_implementation(seat, &kSeat, data, nullptr);
        wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_KEYBOARD);
    }

    Offer m_offer;
    std::vector<std::unique_ptr<wl_interface>> m_interfaces;
    wl_display *m_display;
    const char *m_socket = nullptr;
    std::atomic<bool> m_stop {false};
    std::thread m_loop;
};

} // namespace kv::test
