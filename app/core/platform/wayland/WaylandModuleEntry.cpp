// The Wayland module's one entry and its table (WaylandModuleAbi.h); nothing else is exported.
// No exception leaves an entry: each one that could meet one answers as the call failing.

#include "core/platform/wayland/CompositorConnection.h"
#include "core/platform/wayland/SeatKeymap.h"
#include "core/platform/wayland/ToplevelFocusGuard.h"
#include "core/platform/wayland/VirtualKeyboardSender.h"
#include "core/platform/wayland/WaylandGlobals.h"
#include "core/platform/wayland/WaylandModuleAbi.h"

#include <memory>

using namespace kv::wayland;

struct kv_wayland_connection {
    std::shared_ptr<CompositorConnection> connection;
};

struct kv_wayland_sender {
    VirtualKeyboardSender sender;
};

struct kv_wayland_guard {
    ToplevelFocusGuard guard;
};

namespace {

// What the caller's still-there callback says, as the sender asks a guard: only stillThere is
// ever asked of it.
class CallbackGuard : public kv::FocusGuard {
public:
    CallbackGuard(kv_wayland_still_there stillThere, void *context)
        : m_stillThere(stillThere)
        , m_context(context)
    {
    }
    void remember() override { }
    bool stillThere() override { return m_stillThere(m_context) != 0; }
    bool rememberedNoWindow() override { return false; }
    bool rememberedOwnWindow() override { return false; }
    std::string rememberedTitle() override { return {}; }

private:
    kv_wayland_still_there m_stillThere;
    void *m_context;
};

template <typename Result, typename Call>
Result orOnThrow(Result failed, Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return failed;
    }
}

int globals(const char *display, std::uint32_t *offered)
{
    return orOnThrow(0, [&] {
        const auto globals = WaylandGlobals::ask(display ? display : "");
        if (!globals)
            return 0;
        *offered = (globals->offers("zwp_virtual_keyboard_manager_v1")
                        ? KV_WAYLAND_OFFERS_VIRTUAL_KEYBOARD
                        : 0)
            | (globals->offers("zwlr_foreign_toplevel_manager_v1")
                   ? KV_WAYLAND_OFFERS_FOREIGN_TOPLEVELS
                   : 0);
        return 1;
    });
}

int readKeymap(const char *display, kv_wayland_text_sink sink, void *context,
               std::uint32_t *layout, int *layoutKnown)
{
    return orOnThrow(0, [&] {
        const auto seat = SeatKeymap::read(display ? display : "");
        if (!seat)
            return 0;
        sink(context, seat->keymap.data(), seat->keymap.size());
        *layoutKnown = seat->layout.has_value();
        *layout = seat->layout.value_or(0);
        return 1;
    });
}

kv_wayland_connection *connectionOpen(const char *display)
{
    return orOnThrow<kv_wayland_connection *>(nullptr, [&] {
        return new kv_wayland_connection {
            std::make_shared<CompositorConnection>(display ? display : "")};
    });
}

void connectionClose(kv_wayland_connection *connection)
{
    delete connection;
}

kv_wayland_sender *senderOpen(kv_wayland_connection *connection)
{
    return orOnThrow<kv_wayland_sender *>(
        nullptr, [&] { return new kv_wayland_sender {VirtualKeyboardSender(connection->connection)}; });
}

void senderClose(kv_wayland_sender *sender)
{
    delete sender;
}

int senderAvailable(kv_wayland_sender *sender, kv_wayland_text_sink sink, void *context)
{
    return orOnThrow(0, [&] {
        const auto availability = sender->sender.available();
        if (!availability)
            sink(context, availability.reason.data(), availability.reason.size());
        return availability ? 1 : 0;
    });
}

int senderBegin(kv_wayland_sender *sender, const char *const *texts, const std::size_t *lengths,
                std::size_t count, kv_wayland_text_sink sink, void *context)
{
    return orOnThrow(0, [&] {
        std::vector<std::string> keyTexts;
        for (std::size_t i = 0; i < count; ++i)
            keyTexts.emplace_back(texts[i], lengths[i]);
        const std::string message = sender->sender.beginSend(keyTexts);
        if (!message.empty())
            sink(context, message.data(), message.size());
        return message.empty() ? 1 : 0;
    });
}

int senderSend(kv_wayland_sender *sender, const char *keys, std::size_t length,
               int waitForHeldKeys, kv_wayland_still_there stillThere, void *stillThereContext)
{
    return orOnThrow(KV_WAYLAND_SENT_NOT_TAKEN, [&] {
        CallbackGuard guard(stillThere, stillThereContext);
        const auto sent = sender->sender.send(
            std::string_view(keys, length),
            {.guard = stillThere ? &guard : nullptr, .waitForHeldKeys = waitForHeldKeys != 0});
        switch (sent) {
        case kv::KeystrokeSender::Sent::All:
            return KV_WAYLAND_SENT_ALL;
        case kv::KeystrokeSender::Sent::FocusLost:
            return KV_WAYLAND_SENT_FOCUS_LOST;
        case kv::KeystrokeSender::Sent::NotTaken:
            break;
        }
        return KV_WAYLAND_SENT_NOT_TAKEN;
    });
}

void senderEnd(kv_wayland_sender *sender)
{
    orOnThrow(0, [&] {
        sender->sender.endSend();
        return 0;
    });
}

kv_wayland_guard *guardOpen(kv_wayland_connection *connection, const char *ownAppId)
{
    return orOnThrow<kv_wayland_guard *>(nullptr, [&] {
        return new kv_wayland_guard {
            ToplevelFocusGuard(connection->connection, ownAppId ? ownAppId : "")};
    });
}

void guardClose(kv_wayland_guard *guard)
{
    delete guard;
}

void guardRemember(kv_wayland_guard *guard)
{
    orOnThrow(0, [&] {
        guard->guard.remember();
        return 0;
    });
}

// A guard that cannot look says the focus moved: no key goes to a window it cannot vouch for.
int guardStillThere(kv_wayland_guard *guard)
{
    return orOnThrow(0, [&] { return guard->guard.stillThere() ? 1 : 0; });
}

int guardRememberedNoWindow(kv_wayland_guard *guard)
{
    return guard->guard.rememberedNoWindow() ? 1 : 0;
}

int guardRememberedOwnWindow(kv_wayland_guard *guard)
{
    return guard->guard.rememberedOwnWindow() ? 1 : 0;
}

void guardRememberedTitle(kv_wayland_guard *guard, kv_wayland_text_sink sink, void *context)
{
    orOnThrow(0, [&] {
        const std::string title = guard->guard.rememberedTitle();
        sink(context, title.data(), title.size());
        return 0;
    });
}

void guardRestore(kv_wayland_guard *guard)
{
    orOnThrow(0, [&] {
        guard->guard.restore();
        return 0;
    });
}

constexpr kv_wayland_module kTable {
    .abi_version = KV_WAYLAND_MODULE_ABI,
    .size = sizeof(kv_wayland_module),
    .globals = globals,
    .read_keymap = readKeymap,
    .connection_open = connectionOpen,
    .connection_close = connectionClose,
    .sender_open = senderOpen,
    .sender_close = senderClose,
    .sender_available = senderAvailable,
    .sender_begin = senderBegin,
    .sender_send = senderSend,
    .sender_end = senderEnd,
    .guard_open = guardOpen,
    .guard_close = guardClose,
    .guard_remember = guardRemember,
    .guard_still_there = guardStillThere,
    .guard_remembered_no_window = guardRememberedNoWindow,
    .guard_remembered_own_window = guardRememberedOwnWindow,
    .guard_remembered_title = guardRememberedTitle,
    .guard_restore = guardRestore,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const kv_wayland_module *
kv_wayland_module_entry()
{
    return &kTable;
}

static_assert(std::is_same_v<decltype(&kv_wayland_module_entry), kv_wayland_module_entry_fn>);
